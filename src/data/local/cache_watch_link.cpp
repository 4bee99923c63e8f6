#include "data/local/cache_watch_link.h"

#include "data/local/cache_watch.h"
#include "data/local/callback_context.h"

#include <QMetaObject>

CacheWatchLink::CacheWatchLink(CacheWatch* watch)
    : m_watch(watch)
    , m_context(callbackContextForCurrentThread())
{
}

void CacheWatchLink::publishValue(std::any value)
{
    QMutexLocker lock(&m_mutex);
    if (!m_watch)
        return;
    m_pending.value = std::move(value);
    scheduleLocked();
}

void CacheWatchLink::publishError(const QString& message)
{
    QMutexLocker lock(&m_mutex);
    if (!m_watch)
        return;
    m_pending.error = message;
    scheduleLocked();
}

void CacheWatchLink::scheduleLocked()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // Delivered through the thread's context rather than the watch itself, so that the
    // subscriber may destroy the watch while it handles a result; a watch destroyed before
    // the delivery runs is simply skipped.
    QMetaObject::invokeMethod(
        m_context,
        [watch = m_watch] {
            if (watch)
                watch->deliver();
        },
        Qt::QueuedConnection);
}

CacheWatchLink::Pending CacheWatchLink::take()
{
    QMutexLocker lock(&m_mutex);
    m_scheduled = false;
    Pending pending = std::move(m_pending);
    m_pending = Pending();
    return pending;
}

void CacheWatchLink::detach()
{
    QMutexLocker lock(&m_mutex);
    m_watch = nullptr;
    m_pending = Pending();
    m_detached.store(true, std::memory_order_release);
}
