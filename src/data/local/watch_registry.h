#pragma once

#include "data/local/cache_table.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <vector>

class CacheOperations;
class CacheWatchLink;

/// The live queries of one database, kept on its worker. A write marks the queries over
/// the tables it changed as dirty; dirty queries run again before the next read, when the
/// worker runs out of jobs, or at the latest a short while into a burst of writes, so a
/// burst costs one re-run instead of one per write.
class WatchRegistry {
public:
    /// Runs the query and publishes its result when it differs from the last one.
    using Refresh = std::function<void(CacheOperations&)>;

    void add(CacheTables tables, std::shared_ptr<CacheWatchLink> link, Refresh refresh, CacheOperations& ops);
    void markDirty(CacheTables touched);
    bool hasDirty() const { return m_dirtyCount > 0; }
    /// True when writes have kept dirty queries waiting for longer than a frame.
    bool overdue() const;
    void refreshDirty(CacheOperations& ops);

private:
    struct Entry {
        CacheTables tables;
        std::shared_ptr<CacheWatchLink> link;
        Refresh refresh;
        bool dirty = false;
    };
    static void run(Entry& entry, CacheOperations& ops);

    std::vector<Entry> m_entries;
    int m_dirtyCount = 0;
    QElapsedTimer m_dirtySince;
};
