#include "data/media/media_fetch_queue.h"

#include <QPointer>
#include <QPromise>

#include <QCoro/QCoroFuture>

#include <exception>

// A fetch registered under its key while it runs. Whoever asks for the same key meanwhile
// waits for this one's answer (or its error).
class MediaFetchQueue::Entry {
public:
    Entry(MediaFetchQueue* queue, QString key)
        : m_queue(queue)
        , m_key(std::move(key))
    {
        m_promise.start();
        queue->m_running.insert(m_key, m_promise.future());
    }
    ~Entry()
    {
        leave();
        if (!m_settled)
            settle(std::nullopt);
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    void settle(const Result& result)
    {
        leave();
        m_settled = true;
        m_promise.addResult(result);
        m_promise.finish();
    }
    void fail(const std::exception_ptr& error)
    {
        leave();
        m_settled = true;
        m_promise.setException(error);
        m_promise.finish();
    }

private:
    void leave()
    {
        if (m_queue)
            m_queue->m_running.remove(m_key);
        m_queue.clear();
    }

    QPointer<MediaFetchQueue> m_queue;
    QString m_key;
    QPromise<Result> m_promise;
    bool m_settled = false;
};

QCoro::Task<MediaFetchQueue::Result> MediaFetchQueue::runOnce(QString key, Fetch fetch)
{
    if (const auto running = m_running.constFind(key); running != m_running.cend()) {
        QFuture<Result> joined = running.value();
        co_return co_await joined;
    }
    // Registered before the first wait: from here on, callers for this key join.
    Entry entry(this, key);
    Result result;
    std::exception_ptr error;
    try {
        QCoro::Task<Result> running = fetch();
        result = co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        entry.fail(error);
        std::rethrow_exception(error);
    }
    entry.settle(result);
    co_return result;
}
