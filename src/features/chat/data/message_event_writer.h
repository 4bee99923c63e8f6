#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class CacheOperations;

/// Writes the messages of live events into the cache. Every event that arrives within
/// one turn of the event loop goes into the same transaction, each in a savepoint of its
/// own, so a burst (a reconnect's replay, a busy group) costs one commit while one bad
/// event costs only itself.
///
/// A write is an insert or update by id that never sets a status (a new row starts
/// "sent", an existing one is only raised to "sent") and, for an existing row, keeps every
/// column the event does not carry.
///
/// The id a write lands on is decided when its batch goes to the database: an event that
/// carries the client nonce of a message this device is sending lands on that message's
/// current row, the temporary one while the send is in flight and the confirmed one after.
class MessageEventWriter : public QObject {
    Q_OBJECT
public:
    /// The local row of the message with this client nonce, when this device sends it.
    using RowForNonce = std::function<std::optional<qint64>(const QString& nonce)>;

    MessageEventWriter(std::shared_ptr<AppDatabase> db, RowForNonce rowForNonce, QObject* parent = nullptr);
    ~MessageEventWriter() override;

    /// Queues one event's cache map (`payload` is the event's message object, which tells
    /// the columns it carries) and completes when it is stored, with the id it was stored
    /// under (none for a message without an id). A failure of the write is raised.
    QCoro::Task<std::optional<qint64>> write(QJsonObject payload, QVariantMap cacheMap, QString nonce);

    /// The columns an event leaves as they are on an existing row: dropped from the map,
    /// or filled from the stored row when the cache rewrites them on every write.
    static void keepWhatTheEventLacks(const QJsonObject& payload, CacheOperations& ops, QVariantMap& cacheMap);

private:
    struct Entry {
        QJsonObject payload;
        QVariantMap cacheMap;
        QString nonce;
        std::optional<qint64> id;
    };
    struct Batch {
        QList<Entry> entries;
        QPromise<QList<std::exception_ptr>> done;
    };

    static QCoro::Task<std::optional<qint64>> awaitEntry(std::shared_ptr<Batch> batch, qsizetype index);
    void flush();
    static QCoro::Task<> store(std::shared_ptr<AppDatabase> db, std::shared_ptr<Batch> batch);

    std::shared_ptr<AppDatabase> m_db;
    RowForNonce m_rowForNonce;
    std::shared_ptr<Batch> m_open;
};
