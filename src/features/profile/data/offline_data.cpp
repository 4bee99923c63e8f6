#include "features/profile/data/offline_data.h"

#include "data/local/app_database.h"
#include "data/local/cache_operations.h"
#include "data/local/cache_session.h"
#include "data/local/stores/interrupted_sends.h"

namespace {

qint64 offlineDataNumber(const QVariantMap& row, const char* column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? 0 : value.toLongLong();
}

} // namespace

namespace OfflineData {

QCoro::Task<OfflineStats> readStats(std::shared_ptr<AppDatabase> db)
{
    auto reading = db->read([](CacheOperations& ops) {
        OfflineStats stats;
        const QList<QVariantMap> last = ops.customSelect(QStringLiteral("SELECT MAX(last_sync_ts) AS ts FROM sync_state"));
        const qint64 ts = last.isEmpty() ? 0 : offlineDataNumber(last.first(), "ts");
        if (ts != 0)
            stats.lastSync = QDateTime::fromMSecsSinceEpoch(ts, Qt::LocalTime);
        // One pass over the messages gives both the count and the size estimate.
        const QList<QVariantMap> size = ops.customSelect(
            QStringLiteral("SELECT COALESCE(SUM(file_size), 0) AS media_bytes, COUNT(*) AS rows FROM messages_cache"));
        if (!size.isEmpty()) {
            stats.messageCount = offlineDataNumber(size.first(), "rows");
            stats.approximateBytes = offlineDataNumber(size.first(), "media_bytes") + 256 * stats.messageCount;
        }
        return stats;
    });
    const OfflineStats stats = co_await reading;
    co_return stats;
}

QCoro::Task<> recordSync(std::shared_ptr<AppDatabase> db, qint64 nowMs)
{
    auto writing = db->execute([nowMs](CacheOperations& ops) {
        ops.customStatement(QStringLiteral("INSERT INTO sync_state(key, last_sync_ts, last_ws_seq) VALUES('global', ?, NULL) "
                                           "ON CONFLICT(key) DO UPDATE SET last_sync_ts = excluded.last_sync_ts"),
                            {nowMs}, CacheTable::SyncState);
    });
    co_await writing;
}

QCoro::Task<> clear(std::shared_ptr<AppDatabase> db)
{
    const QString ownerPrefix = CacheSession::ownerKey(QString());
    const QString interrupted = InterruptedSends::keyPrefix();
    auto clearing = db->transaction([ownerPrefix, interrupted](CacheOperations& ops) {
        ops.customStatement(QStringLiteral("DELETE FROM messages_cache WHERE id >= 0 "
                                           "AND COALESCE(status, '') NOT IN ('queued', 'sending', 'failed')"),
                            {}, CacheTable::MessagesCache);
        // A conversation that still holds an unsent message keeps its row, so the message
        // stays reachable from the list until the server confirms it.
        ops.customStatement(QStringLiteral("DELETE FROM conversations_cache "
                                           "WHERE id NOT IN (SELECT conversation_id FROM messages_cache)"),
                            {}, CacheTable::ConversationsCache);
        // The owner stays, and so does the record of sends to resume at the next start.
        ops.customStatement(
            QStringLiteral("DELETE FROM sync_state WHERE substr(key, 1, ?1) <> ?2 AND substr(key, 1, ?3) <> ?4"),
            {int(ownerPrefix.size()), ownerPrefix, int(interrupted.size()), interrupted}, CacheTable::SyncState);
    });
    co_await clearing;
}

} // namespace OfflineData
