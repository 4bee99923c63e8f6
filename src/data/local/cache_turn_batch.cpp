#include "data/local/cache_turn_batch.h"

#include "core/async/detached.h"
#include "data/local/app_database.h"
#include "data/local/callback_context.h"

#include <QHash>

#include <stdexcept>
#include <utility>

struct CacheTurnBatch::Batch {
    struct Write {
        std::optional<MessageGroup> group;
        Prepare prepare;
        std::coroutine_handle<> waiting; // the coroutine awaiting this write, if any
    };
    QList<Write> writes;
    QList<std::exception_ptr> errors; // per write, once finished
    bool finished = false;
};

CacheTurnBatch::Joined::Joined(std::shared_ptr<Batch> batch, qsizetype index)
    : m_batch(std::move(batch))
    , m_index(index)
{
}

bool CacheTurnBatch::Joined::await_ready() const noexcept
{
    return m_batch->finished;
}

void CacheTurnBatch::Joined::await_suspend(std::coroutine_handle<> awaiting) noexcept
{
    m_batch->writes[m_index].waiting = awaiting;
}

void CacheTurnBatch::Joined::await_resume() const
{
    if (const std::exception_ptr error = m_batch->errors.value(m_index))
        std::rethrow_exception(error);
}

CacheTurnBatch::CacheTurnBatch(AppDatabase& db, QObject* parent)
    : QObject(parent)
    , m_db(db)
{
}

CacheTurnBatch::~CacheTurnBatch()
{
    if (!m_open)
        return;
    // Never written: every waiting write learns so instead of waiting for ever, at a later
    // turn (not from inside the database's destruction).
    std::shared_ptr<Batch> batch = std::move(m_open);
    const auto gone = std::make_exception_ptr(DatabaseException(QStringLiteral("The cache database is closed")));
    QMetaObject::invokeMethod(
        callbackContextForCurrentThread(),
        [batch, errors = QList<std::exception_ptr>(batch->writes.size(), gone)]() mutable {
            finish(batch, std::move(errors));
        },
        Qt::QueuedConnection);
}

std::optional<CacheTurnBatch::MessageGroup> CacheTurnBatch::messageGroup(qint64 conversationId,
                                                                          std::optional<qint64> messageId)
{
    if (!messageId)
        return std::nullopt;
    return MessageGroup{conversationId, *messageId};
}

CacheTurnBatch::Joined CacheTurnBatch::join(std::optional<MessageGroup> group, Prepare prepare)
{
    if (!m_open) {
        m_open = std::make_shared<Batch>();
        // The batch leaves at the next turn of the event loop, with every write joined
        // meanwhile.
        QMetaObject::invokeMethod(this, &CacheTurnBatch::flush, Qt::QueuedConnection);
    }
    const qsizetype index = m_open->writes.size();
    m_open->writes.append(Batch::Write{group, std::move(prepare), {}});
    return Joined(m_open, index);
}

void CacheTurnBatch::flush()
{
    std::shared_ptr<Batch> batch = std::exchange(m_open, nullptr);
    if (!batch)
        return;
    // Runs on; every failure reaches the waiting writes through the batch.
    detached(store(m_db, std::move(batch)), QStringLiteral("[cache] writes of one turn"));
}

void CacheTurnBatch::finish(const std::shared_ptr<Batch>& batch, QList<std::exception_ptr> errors)
{
    batch->errors = std::move(errors);
    batch->finished = true;
    // A resumed write may join the next turn's batch, never this one: the list stays as it is.
    for (qsizetype i = 0; i < batch->writes.size(); ++i)
        if (const std::coroutine_handle<> waiting = std::exchange(batch->writes[i].waiting, {}))
            waiting.resume();
}

QCoro::Task<> CacheTurnBatch::store(AppDatabase& db, std::shared_ptr<Batch> batch)
{
    // The groups in the order of their first write, each with its writes' indexes.
    struct Group {
        QList<qsizetype> writes;
        QList<Job> jobs;
    };
    QList<Group> groups;
    QHash<MessageGroup, qsizetype> groupOf;
    QList<std::exception_ptr> errors(batch->writes.size());
    for (qsizetype i = 0; i < batch->writes.size(); ++i) {
        Batch::Write& write = batch->writes[i];
        qsizetype at = groups.size();
        if (write.group) {
            const auto known = groupOf.constFind(*write.group);
            if (known != groupOf.cend())
                at = *known;
            else
                groupOf.insert(*write.group, at);
        }
        if (at == groups.size())
            groups.append(Group());
        groups[at].writes.append(i);
        try {
            groups[at].jobs.append(write.prepare());
        } catch (...) {
            errors[i] = std::current_exception();
            groups[at].jobs.append(Job());
        }
        write.prepare = nullptr; // what it held goes now, not with the batch
    }
    // A group whose preparation failed is not written at all.
    for (Group& group : groups) {
        std::exception_ptr failed;
        for (qsizetype i : std::as_const(group.writes))
            if (errors[i] && !failed)
                failed = errors[i];
        if (failed) {
            for (qsizetype i : std::as_const(group.writes))
                errors[i] = failed;
            group.jobs.clear();
        }
    }
    auto job = [groups](CacheOperations& ops) {
        QList<std::exception_ptr> failures(groups.size());
        for (qsizetype g = 0; g < groups.size(); ++g) {
            if (groups[g].jobs.isEmpty())
                continue;
            try {
                ops.inTransaction([&jobs = groups[g].jobs](CacheOperations& o) {
                    for (const Job& run : jobs)
                        run(o);
                });
            } catch (...) {
                failures[g] = std::current_exception();
            }
        }
        return failures;
    };
    try {
        auto writing = db.transaction(job);
        const QList<std::exception_ptr> failures = co_await writing;
        for (qsizetype g = 0; g < groups.size(); ++g)
            if (failures.value(g))
                for (qsizetype i : std::as_const(groups[g].writes))
                    errors[i] = failures[g];
    } catch (...) {
        // The transaction itself failed (its commit, say): nothing of it is stored.
        const std::exception_ptr failure = std::current_exception();
        for (std::exception_ptr& error : errors)
            if (!error)
                error = failure;
    }
    finish(batch, std::move(errors));
}
