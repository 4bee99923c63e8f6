/*
 * Reads and writes sync_state: the row keyed 'global', which carries the sequence and the sync
 * time, and rows found by how their key begins. Writes to the global row are upserts that update
 * just the column they are about, so sequence and time can be recorded in either order without
 * erasing each other. The sequence can be raised conditionally or overwritten.
 */
#include "data/local/stores/sync_state_store.h"

#include "data/local/sync_state.h"
#include "data/local/sync_state_companion.h"

namespace {

// A key prefix as `substr("key", 1, ?index) = ?index+1` compares it: its length, then itself.
void syncStateBindPrefix(SqlStatement& st, int index, const QString& prefix)
{
    // Comparing through substr keeps "%" and "_" in a prefix literal and letter case significant,
    // unlike LIKE. Each prefix takes two parameters in a row: "ab:" bound at 3 puts 3 into ?3 and
    // the text into ?4.
    st.bind(index, qint64(prefix.size()));
    st.bindText(index + 1, prefix);
}

} // namespace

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
    // No global row and a global row without a sequence give the same empty result.
    return row ? row->lastWsSeq : std::nullopt;
}

void SyncStateStore::setGlobalWsSeq(qint64 seq)
{
    // The WHERE in the statement guards only the update of an existing row, so without this test a
    // first insert would store zero or a negative number.
    if (seq <= 0)
        return;
    // The comparison is part of the write, so the sequence never decreases, even when
    // calls overlap or another connection writes it.
    static const QString sql =
        QStringLiteral("INSERT INTO \"sync_state\" (\"key\", \"last_ws_seq\") VALUES ('global', ?1) "
                       "ON CONFLICT(\"key\") DO UPDATE SET \"last_ws_seq\" = excluded.\"last_ws_seq\" "
                       "WHERE COALESCE(\"sync_state\".\"last_ws_seq\", 0) < excluded.\"last_ws_seq\"");
    // With 40 stored, 41 is written while 40 and 39 change nothing. A NULL sequence counts as 0,
    // so the first positive one is accepted.
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    st.bind(1, qint64(seq));
    m_ops.touch(CacheTable::SyncState, st.exec());
}

// Overwrites without comparing, so unlike setGlobalWsSeq it can also lower the sequence.
void SyncStateStore::upsert(qint64 lastWsSeq)
{
    // Only the sequence is written; an existing row keeps its other columns.
    SyncStateCompanion c;
    c.key = QStringLiteral("global");
    c.lastWsSeq = lastWsSeq;
    m_ops.insertOnConflictUpdate(c);
}

std::optional<qint64> SyncStateStore::lastSyncTime()
{
    static const QString sql = QStringLiteral("SELECT MAX(\"last_sync_ts\") FROM \"sync_state\"");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    // MAX gives one row even when the table is empty or holds only NULLs, so the null test is what
    // detects that no sync was recorded.
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.int64(0);
}

void SyncStateStore::recordSync(qint64 nowMs)
{
    static const QString sql =
        QStringLiteral("INSERT INTO \"sync_state\" (\"key\", \"last_sync_ts\", \"last_ws_seq\") VALUES ('global', ?1, NULL) "
                       "ON CONFLICT(\"key\") DO UPDATE SET \"last_sync_ts\" = excluded.\"last_sync_ts\"");
    m_ops.writeRows(sql, CacheTable::SyncState, [&](SqlStatement& st) { st.bind(1, qint64(nowMs)); });
}

std::optional<QString> SyncStateStore::lastKeyWithPrefix(const QString& prefix)
{
    // The implicit rowid stands for the order of insertion. An upsert keeps a row's rowid, so
    // updating an older row does not make it the last.
    static const QString sql = QStringLiteral(
        "SELECT \"key\" FROM \"sync_state\" WHERE substr(\"key\", 1, ?1) = ?2 ORDER BY rowid DESC LIMIT 1");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    syncStateBindPrefix(st, 1, prefix);
    if (!st.step())
        return std::nullopt;
    return st.text(0);
}

void SyncStateStore::insertKey(const QString& key)
{
    // There is no conflict clause, so a key that already exists violates the primary key instead
    // of being updated.
    static const QString sql = QStringLiteral("INSERT INTO \"sync_state\" (\"key\") VALUES (?1)");
    m_ops.writeRows(sql, CacheTable::SyncState, [&](SqlStatement& st) { st.bindText(1, key); });
}

void SyncStateStore::removeKeysWithPrefix(const QString& prefix)
{
    static const QString sql = QStringLiteral("DELETE FROM \"sync_state\" WHERE substr(\"key\", 1, ?1) = ?2");
    m_ops.writeRows(sql, CacheTable::SyncState, [&](SqlStatement& st) { syncStateBindPrefix(st, 1, prefix); });
}

void SyncStateStore::removeAllButPrefixes(const QString& first, const QString& second)
{
    // Both tests must hold for a deletion, so a key starting with either prefix stays. The
    // 'global' row goes too unless one of the prefixes covers it.
    static const QString sql = QStringLiteral(
        "DELETE FROM \"sync_state\" WHERE substr(\"key\", 1, ?1) <> ?2 AND substr(\"key\", 1, ?3) <> ?4");
    m_ops.writeRows(sql, CacheTable::SyncState, [&](SqlStatement& st) {
        syncStateBindPrefix(st, 1, first);
        syncStateBindPrefix(st, 3, second);
    });
}
