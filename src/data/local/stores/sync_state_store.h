#pragma once

#include "data/local/cache_operations.h"
#include "data/local/sync_state_data.h"

#include <QString>

#include <optional>

/// The queries of sync_state, on the database worker (`ops.syncState()`): the sync's row,
/// keyed "global", and rows of other records whose key starts with a prefix of theirs.
class SyncStateStore {
public:
    explicit SyncStateStore(CacheOperations& ops);

    std::optional<SyncStateData> get();
    std::optional<qint64> globalWsSeq();
    /// Stores the WebSocket sequence only when it is above 0 and above the stored one.
    void setGlobalWsSeq(qint64 seq);
    /// Writes the sequence; an existing row keeps its other columns.
    void upsert(qint64 lastWsSeq);
    /// The latest sync time of any row (epoch milliseconds); none when no row has one.
    std::optional<qint64> lastSyncTime();
    /// Records a sync at `nowMs`; an existing row keeps its other columns.
    void recordSync(qint64 nowMs);

    /// The key of the row written last among those whose key starts with `prefix`.
    std::optional<QString> lastKeyWithPrefix(const QString& prefix);
    /// Adds a row with only this key.
    void insertKey(const QString& key);
    /// Deletes every row whose key starts with `prefix`.
    void removeKeysWithPrefix(const QString& prefix);
    /// Deletes every row whose key starts with neither prefix.
    void removeAllButPrefixes(const QString& first, const QString& second);

private:
    CacheOperations& m_ops;
};
