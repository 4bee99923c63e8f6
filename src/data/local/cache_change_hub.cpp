#include "data/local/cache_change_hub.h"

#include "data/local/callback_context.h"

#include <QMetaObject>
#include <QMutex>
#include <QPointer>

struct CacheChangeHub::Shared {
    QMutex mutex;
    CacheChangeSet pending;
    bool scheduled = false;
    CacheChangeHub* hub = nullptr; // read and cleared on the hub's thread only
    QObject* context = nullptr;
};

CacheChangeHub::CacheChangeHub(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->hub = this;
    m_shared->context = callbackContextForCurrentThread();
}

CacheChangeHub::~CacheChangeHub()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->hub = nullptr;
    m_shared->pending = CacheChangeSet();
}

bool CacheChangeHub::merge(Shared& shared, const CacheChangeSet& changes)
{
    if (changes.isEmpty())
        return false;
    QMutexLocker lock(&shared.mutex);
    shared.pending.merge(changes);
    if (shared.scheduled)
        return false; // the delivery already posted takes these too
    shared.scheduled = true;
    return true;
}

void CacheChangeHub::deliverFrom(Shared& shared)
{
    CacheChangeHub* hub = nullptr;
    {
        QMutexLocker lock(&shared.mutex);
        hub = shared.hub;
    }
    if (hub)
        hub->deliver();
}

// The deliveries are posted after the lock is let go (the hub's thread wakes at once and
// takes it), and through the thread's context rather than the hub, so that a receiver may
// destroy the database (and the hub) while it handles a notification.

void CacheChangeHub::post(const CacheChangeSet& changes)
{
    if (merge(*m_shared, changes))
        QMetaObject::invokeMethod(m_shared->context, [shared = m_shared] { deliverFrom(*shared); }, Qt::QueuedConnection);
}

void CacheChangeHub::postThenResume(const CacheChangeSet& changes, QObject* context, std::coroutine_handle<> awaiting)
{
    if (changes.isEmpty() || context != m_shared->context) {
        // On the hub's thread, a delivery posted before runs first: a thread's posted
        // calls and events run in the order they were posted.
        post(changes);
        resumeInContext(context, awaiting);
        return;
    }
    // A delivery posted earlier runs before this one and takes whatever is pending then;
    // this one delivers the rest (nothing, or changes merged since).
    merge(*m_shared, changes);
    QMetaObject::invokeMethod(
        context,
        [shared = m_shared, awaiting] {
            deliverFrom(*shared);
            awaiting.resume();
        },
        Qt::QueuedConnection);
}

void CacheChangeHub::deliver()
{
    CacheChangeSet changes;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->scheduled = false;
        changes = std::move(m_shared->pending);
        m_shared->pending = CacheChangeSet();
    }
    const CacheTables tables = changes.tables();
    if (!tables)
        return;
    QPointer<CacheChangeHub> self(this);
    for (int i = 0; i < CacheChangeSet::tableCount; ++i) {
        const CacheTable table = CacheChangeSet::tableAt(i);
        if (!tables.testFlag(table))
            continue;
        emit tableChanged(table, changes.changesOf(table));
        if (!self)
            return;
    }
    emit changed(tables);
}
