#include "data/http/reply_file_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <atomic>
#include <deque>

// The steps wait in a queue that one job at a time drains on the pool, so they run one after
// the other, in the order they were queued.
struct ReplyFileWriter::State : std::enable_shared_from_this<ReplyFileWriter::State> {
    enum class Kind { Open, Write, Close, Remove, Mark };
    struct Step {
        Kind kind;
        QByteArray chunk;                        // Write
        std::shared_ptr<QPromise<void>> reached; // Mark: finished when every step before it ran
    };

    State(QString path, QThreadPool* pool)
        : file(std::move(path))
        , pool(pool)
    {
    }

    void queue(Step step)
    {
        QMutexLocker lock(&mutex);
        steps.push_back(std::move(step));
        if (draining)
            return;
        draining = true;
        pool->start([self = shared_from_this()] { self->drain(); });
    }

    // Returns a future that finishes once the steps queued before it have run.
    QFuture<void> mark()
    {
        auto reached = std::make_shared<QPromise<void>>();
        reached->start();
        QFuture<void> future = reached->future();
        queue(Step{Kind::Mark, {}, std::move(reached)});
        return future;
    }

    void drain()
    {
        for (;;) {
            Step step;
            {
                QMutexLocker lock(&mutex);
                if (steps.empty()) {
                    draining = false;
                    return;
                }
                step = std::move(steps.front());
                steps.pop_front();
            }
            run(step);
        }
    }

    void run(Step& step)
    {
        switch (step.kind) {
        case Kind::Open:
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                failed = true;
            break;
        case Kind::Write:
            if (!failed && (!file.isOpen() || file.write(step.chunk) != step.chunk.size()))
                failed = true;
            pending -= step.chunk.size();
            break;
        case Kind::Close:
            if (file.isOpen())
                file.close();
            break;
        case Kind::Remove: {
            if (file.isOpen())
                file.close();
            // Only a file of its own: never a device or what a link points at.
            const QFileInfo info(file.fileName());
            if (info.isFile() && !info.isSymLink())
                QFile::remove(file.fileName());
            break;
        }
        case Kind::Mark:
            step.reached->finish();
            break;
        }
    }

    QFile file; // used by the draining job only
    QThreadPool* pool;
    std::atomic<bool> failed{false};
    std::atomic<qint64> pending{0};
    QMutex mutex;
    std::deque<Step> steps;
    bool draining = false;
};

ReplyFileWriter::ReplyFileWriter(QString path, QThreadPool* pool)
    : m_state(std::make_shared<State>(std::move(path), pool ? pool : QThreadPool::globalInstance()))
{
}

ReplyFileWriter::~ReplyFileWriter()
{
    // The queued steps hold the state: they finish, and the file closes, on the worker.
    m_state->queue(State::Step{State::Kind::Close, {}, nullptr});
}

QCoro::Task<bool> ReplyFileWriter::open()
{
    const std::shared_ptr<State> state = m_state;
    state->queue(State::Step{State::Kind::Open, {}, nullptr});
    QFuture<void> opened = state->mark();
    co_await opened;
    co_return !state->failed;
}

void ReplyFileWriter::write(QByteArray chunk)
{
    if (chunk.isEmpty() || m_state->failed)
        return;
    m_state->pending += chunk.size();
    m_state->queue(State::Step{State::Kind::Write, std::move(chunk), nullptr});
}

qint64 ReplyFileWriter::pendingBytes() const
{
    return m_state->pending;
}

bool ReplyFileWriter::failed() const
{
    return m_state->failed;
}

QFuture<void> ReplyFileWriter::written()
{
    return m_state->mark();
}

QCoro::Task<bool> ReplyFileWriter::close()
{
    const std::shared_ptr<State> state = m_state;
    state->queue(State::Step{State::Kind::Close, {}, nullptr});
    QFuture<void> closed = state->mark();
    co_await closed;
    co_return !state->failed;
}

QCoro::Task<> ReplyFileWriter::discard()
{
    const std::shared_ptr<State> state = m_state;
    state->queue(State::Step{State::Kind::Remove, {}, nullptr});
    QFuture<void> removed = state->mark();
    co_await removed;
}
