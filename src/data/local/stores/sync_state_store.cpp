#include "data/local/stores/sync_state_store.h"

#include "data/local/sync_state.h"
#include "data/local/sync_state_companion.h"

SyncStateStore::SyncStateStore(CacheOperations& ops)
    : m_ops(ops)
{ }

std::optional<SyncStateData> SyncStateStore::get()
{
    static const QString sql = SyncState::instance().selectSql() + QStringLiteral(" WHERE \"key\" = 'global'");
    const auto rows = m_ops.selectRows<SyncStateData>(sql, [](SqlStatement&) {});
    return rows.isEmpty() ? std::nullopt : std::optional<SyncStateData>(rows.first());
}

std::optional<qint64> SyncStateStore::globalWsSeq()
{
    const auto row = get();
    return row ? row->lastWsSeq : std::nullopt;
}

void SyncStateStore::setGlobalWsSeq(qint64 seq)
{
    if (seq <= 0)
        return;
    // The comparison is part of the write, so the sequence never decreases, even when
    // calls overlap or another connection writes it.
    static const QString sql =
        QStringLiteral("INSERT INTO \"sync_state\" (\"key\", \"last_ws_seq\") VALUES ('global', ?1) "
                       "ON CONFLICT(\"key\") DO UPDATE SET \"last_ws_seq\" = excluded.\"last_ws_seq\" "
                       "WHERE COALESCE(\"sync_state\".\"last_ws_seq\", 0) < excluded.\"last_ws_seq\"");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    st.bind(1, qint64(seq));
    m_ops.touch(CacheTable::SyncState, st.exec());
}

void SyncStateStore::upsert(qint64 lastWsSeq)
{
    // Only the sequence is written; an existing row keeps its other columns.
    SyncStateCompanion c;
    c.key = QStringLiteral("global");
    c.lastWsSeq = lastWsSeq;
    m_ops.insertOnConflictUpdate(c);
}
