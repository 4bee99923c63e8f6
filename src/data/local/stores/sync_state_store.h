#pragma once

#include "data/local/cache_operations.h"
#include "data/local/sync_state_data.h"

#include <optional>

/// The queries of sync_state, on the database worker (`ops.syncState()`): one row, keyed
/// "global".
class SyncStateStore {
public:
    explicit SyncStateStore(CacheOperations& ops);

    std::optional<SyncStateData> get();
    std::optional<qint64> globalWsSeq();
    /// Stores the WebSocket sequence only when it is above 0 and above the stored one.
    void setGlobalWsSeq(qint64 seq);
    /// Writes the sequence; an existing row keeps its other columns.
    void upsert(qint64 lastWsSeq);

private:
    CacheOperations& m_ops;
};
