#include "features/profile/data/offline_data.h"

#include "data/local/app_database.h"
#include "data/local/cache_operations.h"
#include "data/local/cache_session.h"
#include "data/local/stores/interrupted_sends.h"

namespace OfflineData {

QCoro::Task<OfflineStats> readStats(std::shared_ptr<AppDatabase> db)
{
    auto reading = db->read([](CacheOperations& ops) {
        OfflineStats stats;
        const qint64 ts = ops.syncState().lastSyncTime().value_or(0);
        if (ts != 0)
            stats.lastSync = QDateTime::fromMSecsSinceEpoch(ts, Qt::LocalTime);
        const MessagesStore::Totals totals = ops.messages().totals();
        stats.messageCount = totals.count;
        stats.approximateBytes = totals.fileBytes + 256 * stats.messageCount;
        return stats;
    });
    const OfflineStats stats = co_await reading;
    co_return stats;
}

QCoro::Task<> recordSync(std::shared_ptr<AppDatabase> db, qint64 nowMs)
{
    auto writing = db->execute([nowMs](CacheOperations& ops) { ops.syncState().recordSync(nowMs); });
    co_await writing;
}

QCoro::Task<> clear(std::shared_ptr<AppDatabase> db)
{
    const QString ownerPrefix = CacheSession::ownerKey(QString());
    const QString interrupted = InterruptedSends::keyPrefix();
    auto clearing = db->transaction([ownerPrefix, interrupted](CacheOperations& ops) {
        ops.messages().removeServerRowsButUnsent();
        // A conversation that still holds an unsent message keeps its row, so the message
        // stays reachable from the list until the server confirms it.
        ops.conversations().removeWithoutMessages();
        // The owner stays, and so does the record of sends to resume at the next start.
        ops.syncState().removeAllButPrefixes(ownerPrefix, interrupted);
    });
    co_await clearing;
}

} // namespace OfflineData
