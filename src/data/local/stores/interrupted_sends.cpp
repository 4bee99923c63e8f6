/*
 * Rebuilds at start-up the list of failed sends that still need a resend, and keeps that list in
 * sync_state as one key per message id. Recovery merges the newly marked rows with those recorded
 * before, then rewrites the record, and each finished resend takes its own key out.
 */
#include "data/local/stores/interrupted_sends.h"

#include "data/local/cache_operations.h"
#include "data/local/stores/outbox_store.h"

#include <algorithm>

namespace InterruptedSends {

QList<qint64> recoverInterruptedSends(CacheOperations& ops)
{
    QList<qint64> ids = ops.outbox().markStaleSendingAsFailed();
    const QString prefix = keyPrefix();
    // substr counts from 1, so with a prefix of 17 characters the id starts at 18:
    // "interrupted_send:42" gives 42. Comparing with substr also avoids LIKE, where the underscore
    // is a wildcard.
    const QList<QVariantMap> recorded = ops.customSelect(
        QStringLiteral("SELECT m.\"id\" AS \"id\" FROM \"sync_state\" s JOIN \"messages_cache\" m "
                       "ON m.\"id\" = CAST(substr(s.\"key\", ?1) AS INTEGER) "
                       "WHERE substr(s.\"key\", 1, ?2) = ?3 AND m.\"status\" = 'failed'"),
        {int(prefix.size()) + 1, int(prefix.size()), prefix});
    for (const QVariantMap& row : recorded) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        if (!ids.contains(id))
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    // The record holds exactly the ids answered now.
    ops.customStatement(QStringLiteral("DELETE FROM \"sync_state\" WHERE substr(\"key\", 1, ?1) = ?2"),
                        {int(prefix.size()), prefix}, CacheTable::SyncState);
    // The old keys are already deleted, so a stop between the two steps would lose the record
    // without the surrounding transaction.
    for (qint64 id : std::as_const(ids))
        ops.customStatement(QStringLiteral("INSERT INTO \"sync_state\" (\"key\") VALUES (?1)"),
                            {prefix + QString::number(id)}, CacheTable::SyncState);
    return ids;
}

void forgetInterruptedSend(CacheOperations& ops, qint64 id)
{
    ops.customStatement(QStringLiteral("DELETE FROM \"sync_state\" WHERE \"key\" = ?1"),
                        {keyPrefix() + QString::number(id)}, CacheTable::SyncState);
}

} // namespace InterruptedSends
