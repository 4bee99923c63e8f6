/*
 * Moves results from the link to the subclass and its signals, and detaches the link on
 * destruction.
 */
#include "data/local/cache_watch.h"

#include "data/local/cache_watch_link.h"

CacheWatch::CacheWatch(QObject* parent)
    : QObject(parent)
    , m_link(std::make_shared<CacheWatchLink>(this))
{
}

CacheWatch::~CacheWatch() { m_link->detach(); }

void CacheWatch::deliver()
{
    CacheWatchLink::Pending pending = m_link->take();
    if (pending.error)
        emit failed(*pending.error);
    if (pending.value) {
        takeValue(std::move(*pending.value));
        // Set before the signal, so its handlers find hasValue() true.
        m_hasValue = true;
        emit changed();
    }
}
