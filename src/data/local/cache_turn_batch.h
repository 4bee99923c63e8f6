#pragma once

#include <QHashFunctions>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <coroutine>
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
    struct Batch;

public:
    using Job = std::function<void(CacheOperations&)>;
    /// Runs on the owner's thread when the batch leaves, in joining order, and gives the
    /// job to run on the worker (what it decides then, it decides in order with every other
    /// operation of that thread).
    using Prepare = std::function<Job()>;

    /// The outcome of one joined write, to be awaited once by one coroutine: it resumes
    /// when the turn's transaction has committed (or failed), the waiting writes in the
    /// order they joined, and raises the failure of the write's group. Dropping it without
    /// awaiting it leaves the write as it is.
    class Joined {
    public:
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> awaiting) noexcept;
        void await_resume() const;

    private:
        friend class CacheTurnBatch;
        Joined(std::shared_ptr<Batch> batch, qsizetype index);

        std::shared_ptr<Batch> m_batch;
        qsizetype m_index;
    };

    CacheTurnBatch(AppDatabase& db, QObject* parent = nullptr);
    /// A batch that has not left fails every waiting write (at a later turn).
    ~CacheTurnBatch() override;

    /// The writes that belong to one message: its conversation and server id.
    struct MessageGroup {
        qint64 conversationId = 0;
        qint64 messageId = 0;
        friend bool operator==(const MessageGroup&, const MessageGroup&) = default;
        friend size_t qHash(const MessageGroup& g, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, g.conversationId, g.messageId);
        }
    };

    /// The group of the writes that belong to one message (by its server id and
    /// conversation); a message without an id has none.
    static std::optional<MessageGroup> messageGroup(qint64 conversationId, std::optional<qint64> messageId);

    /// Joins this turn's transaction (no group: a savepoint of its own); awaiting the
    /// result completes once the transaction committed and raises a failure of the write's
    /// group.
    Joined join(std::optional<MessageGroup> group, Prepare prepare);

private:
    void flush();
    static QCoro::Task<> store(AppDatabase& db, std::shared_ptr<Batch> batch);
    /// Records every write's outcome and resumes the writes that wait, in joining order.
    static void finish(const std::shared_ptr<Batch>& batch, QList<std::exception_ptr> errors);

    AppDatabase& m_db;
    std::shared_ptr<Batch> m_open;
};
