#pragma once

#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class CacheOperations;

/// Writes that leave together. Every write joined during one turn of the owner's event
/// loop goes to the database at the next turn, in one transaction: a burst of live events
/// costs one commit, and the change hub announces it once, so each list wakes once.
///
/// The writes of one group (a live message and what it moves: the receipt that waited for
/// it, its conversation's sidebar row) share a savepoint, in the order they joined: either
/// all of them are stored or none is. A failing group costs only itself; every write of it
/// raises that failure.
class CacheTurnBatch : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(CacheOperations&)>;
    /// Runs on the owner's thread when the batch leaves, in joining order, and gives the
    /// job to run on the worker (what it decides then, it decides in order with every other
    /// operation of that thread).
    using Prepare = std::function<Job()>;

    CacheTurnBatch(AppDatabase& db, QObject* parent = nullptr);
    /// A batch that has not left fails every waiting write.
    ~CacheTurnBatch() override;

    /// The group of the writes that belong to one message (by its server id and
    /// conversation); a message without an id has none.
    static QString messageGroup(qint64 conversationId, std::optional<qint64> messageId);

    /// Joins this turn's transaction (`group` empty: a savepoint of its own) and completes
    /// once the transaction committed; a failure of the write's group is raised.
    QCoro::Task<> join(QString group, Prepare prepare);

private:
    struct Write {
        QString group;
        Prepare prepare;
    };
    struct Batch {
        QList<Write> writes;
        QPromise<QList<std::exception_ptr>> done;
    };

    static QCoro::Task<> awaitWrite(std::shared_ptr<Batch> batch, qsizetype index);
    void flush();
    static QCoro::Task<> store(AppDatabase& db, std::shared_ptr<Batch> batch);

    AppDatabase& m_db;
    std::shared_ptr<Batch> m_open;
};
