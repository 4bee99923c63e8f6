/*
 * Defines the columns and the text key of sync_state and holds its one shared table object, from
 * which the SQL is generated and against which writes are checked. Reading rows and collecting a
 * companion's writes are left to row_reflection.
 */
#include "data/local/sync_state.h"

namespace {

std::vector<ColumnDefinition> syncStateColumns()
{
    using T = SqlType;
    // The order counts: selectSql lists the columns in this order, and map expects a row laid out
    // the same way.
    return {
        {"key", "key", T::Text, false},
        {"last_sync_ts", "lastSyncTs", T::Integer, true},
        {"last_ws_seq", "lastWsSeq", T::Integer, true},
        {"last_full_sync_ts", "lastFullSyncTs", T::Integer, true, nullptr, 2},
        {"oldest_synced_msg_id", "oldestSyncedMsgId", T::Integer, true, nullptr, 2},
    };
}

} // namespace

// A text primary key leaves SQLite's implicit row id beside it; the write object can carry it.
SyncState::SyncState()
    : TableDefinition(CacheTable::SyncState, "sync_state", syncStateColumns(), "key", true)
{
}

const SyncState& SyncState::instance()
{
    static const SyncState table;
    return table;
}

SyncStateData SyncState::map(const SqlStatement& statement) const
{
    return row_reflection::read<SyncStateData>(statement);
}

QStringList SyncState::validateIntegrity(const SyncStateCompanion& companion, bool isInserting) const
{
    return validate(row_reflection::writesOf(companion), isInserting);
}

const TableDefinition& SyncStateCompanion::table() { return SyncState::instance(); }
