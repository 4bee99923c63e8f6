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

void CacheChangeHub::post(const CacheChangeSet& changes)
{
    if (changes.isEmpty())
        return;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->pending.merge(changes);
    if (m_shared->scheduled)
        return;
    m_shared->scheduled = true;
    // Through the thread's context rather than the hub, so that a receiver may destroy
    // the database (and the hub) while it handles a notification.
    QMetaObject::invokeMethod(
        m_shared->context,
        [shared = m_shared] {
            CacheChangeHub* hub = nullptr;
            {
                QMutexLocker lock(&shared->mutex);
                hub = shared->hub;
            }
            if (hub)
                hub->deliver();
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
