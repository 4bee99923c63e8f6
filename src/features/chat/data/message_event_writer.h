#pragma once

#include "data/local/cache_turn_batch.h"
#include "data/local/message_cache_row.h"
#include "data/local/stores/message_write.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class ReceiptStatusWriter;

/// Writes the messages of live events into the cache. Every event that arrives within
/// one turn of the event loop goes into the cache's transaction of that turn
/// (CacheTurnBatch), each in a savepoint of its own, so a burst (a reconnect's replay, a
/// busy group) costs one commit while one bad event costs only itself. What the message
/// moves shares its savepoint: the receipt that waited for it, and the sidebar row when the
/// router moves it in the same turn (AppDatabase::applyIncomingMessageWithEvent).
///
/// A write is an insert or update by id that never sets a status (a new row starts
/// "sent", an existing one is only raised to "sent") and, for an existing row, keeps every
/// column the event does not carry (see Column).
///
/// The id a write lands on is decided when its batch goes to the database: an event that
/// carries the client nonce of a message this device is sending lands on that message's
/// current row, the temporary one while the send is in flight and the confirmed one after.
class MessageEventWriter : public QObject {
    Q_OBJECT
public:
    /// The local row of the message with this client nonce, when this device sends it.
    using RowForNonce = std::function<std::optional<qint64>(const QString& nonce)>;

    /// The columns an event may leave out: on a stored row, each one the event does not
    /// carry keeps its stored value.
    enum class Column : quint16 {
        MsgType = 1 << 0,
        Body = 1 << 1,
        FileName = 1 << 2,
        FileMime = 1 << 3,
        FileSize = 1 << 4,
        AudioDuration = 1 << 5,
        Timestamp = 1 << 6,
        Sender = 1 << 7,
        IsRead = 1 << 8,
        ClientNonce = 1 << 9,
        IntegrationPayload = 1 << 10,
        EditedFromId = 1 << 11,
        MyReaction = 1 << 12,
        Reactions = 1 << 13,
    };
    Q_DECLARE_FLAGS(Columns, Column)

    /// `receipts` (optional) holds the receipts that came before their message.
    MessageEventWriter(std::shared_ptr<AppDatabase> db, RowForNonce rowForNonce, ReceiptStatusWriter* receipts = nullptr,
                       QObject* parent = nullptr);
    ~MessageEventWriter() override;

    class Writing;

    /// Queues one event's message (`carried`: the columns the event has); awaiting the
    /// result completes when it is stored, with the id it was stored under (none for a
    /// message without an id). Its status is never written, but a receipt that waited for
    /// the row raises it in the same savepoint. A failure of the write is raised (the
    /// receipt then waits on). The write is queued whether or not anyone awaits it.
    Writing write(MessageWrite record, Columns carried, QString nonce);

    /// The record that writes the event over the stored row: each column it does not carry
    /// keeps the stored value, by leaving it out or, where the cache rewrites the column on
    /// every write, by taking the stored one.
    static void keepWhatTheEventLacks(Columns carried, const MessageCacheRow& stored, MessageWrite& record);

private:
    struct Entry {
        QPointer<MessageEventWriter> writer;
        MessageWrite record;
        Columns carried;
        QString nonce;
        std::optional<qint64> id;
        std::optional<QString> receipt; // taken from the waiting receipts for this write
    };

    std::shared_ptr<AppDatabase> m_db;
    RowForNonce m_rowForNonce;
    ReceiptStatusWriter* m_receipts;
};

/// One queued write, awaited once by one coroutine (no coroutine of its own: the cache's
/// turn resumes the awaiting one directly).
class MessageEventWriter::Writing {
public:
    bool await_ready() const noexcept { return m_joined.await_ready(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { m_joined.await_suspend(awaiting); }
    std::optional<qint64> await_resume() const;

private:
    friend class MessageEventWriter;
    Writing(CacheTurnBatch::Joined joined, std::shared_ptr<Entry> entry);

    CacheTurnBatch::Joined m_joined;
    std::shared_ptr<Entry> m_entry;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MessageEventWriter::Columns)
