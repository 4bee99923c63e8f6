#pragma once

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;

/// The state of the local cache as the offline data page shows it.
struct OfflineStats {
    /// When the last "Sincronizar agora" finished (local time); none before the first.
    std::optional<QDateTime> lastSync;
    qint64 messageCount = 0;
    /// The cached files' sizes plus 256 bytes per cached message.
    qint64 approximateBytes = 0;
};

/// The cache reads and writes of the offline data page.
namespace OfflineData {

/// Reads the statistics; a failing statement reaches the caller.
QCoro::Task<OfflineStats> readStats(std::shared_ptr<AppDatabase> db);

/// Records `nowMs` as the time of the last sync in the "global" row, keeping its
/// WebSocket sequence.
QCoro::Task<> recordSync(std::shared_ptr<AppDatabase> db, qint64 nowMs);

/// Empties the message cache in one transaction (all or nothing): the conversations, the
/// sync state and every message the server has confirmed go. What the user wrote and the
/// server has not confirmed stays: the outbox and the queued, sending and failed rows (and
/// any row still under a local id) with their conversations, as does the record of whose
/// cache this is. Contacts are not touched.
QCoro::Task<> clear(std::shared_ptr<AppDatabase> db);

} // namespace OfflineData
