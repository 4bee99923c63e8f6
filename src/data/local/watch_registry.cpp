/*
 * Keeps live queries and reruns those whose tables were written. add runs a query once straight
 * away; markDirty then flags matching entries, and refreshDirty drops the detached ones and runs
 * the flagged rest. overdue tells when the flagged entries have waited 16 ms.
 */
#include "data/local/watch_registry.h"

#include "data/local/cache_watch_link.h"

#include <SQLiteCpp/Exception.h>

#include <algorithm>

namespace {
constexpr qint64 kMaxDeferralMs = 16;
}

void WatchRegistry::add(CacheTables tables, std::shared_ptr<CacheWatchLink> link, Refresh refresh, CacheOperations& ops)
{
    m_entries.push_back(Entry{tables, std::move(link), std::move(refresh)});
    run(m_entries.back(), ops);
}

void WatchRegistry::markDirty(CacheTables touched)
{
    for (Entry& entry : m_entries) {
        if (!entry.dirty && (entry.tables & touched)) {
            entry.dirty = true;
            // Only the step from zero to one starts the clock, so later writes in a burst cannot
            // push the deadline back: after marks at 0, 5 and 12 ms, overdue turns true at 16.
            if (m_dirtyCount++ == 0)
                m_dirtySince.start();
        }
    }
}

bool WatchRegistry::overdue() const { return m_dirtyCount > 0 && m_dirtySince.elapsed() >= kMaxDeferralMs; }

void WatchRegistry::refreshDirty(CacheOperations& ops)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.link->isDetached(); }),
                    m_entries.end());
    // Zeroed outright instead of counted down, since the entries just erased may have been dirty
    // too.
    m_dirtyCount = 0;
    for (Entry& entry : m_entries) {
        if (entry.dirty) {
            entry.dirty = false;
            run(entry, ops);
        }
    }
}

void WatchRegistry::run(Entry& entry, CacheOperations& ops)
{
    if (entry.link->isDetached())
        return;
    try {
        entry.refresh(ops);
    } catch (const std::exception& e) {
        entry.link->publishError(QString::fromUtf8(e.what()));
    } catch (...) {
        entry.link->publishError(QStringLiteral("The watch query failed"));
    }
}
