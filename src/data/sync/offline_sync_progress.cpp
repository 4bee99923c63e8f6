/*
 * Gives the progress value a readable text and a hash consistent with its equality.
 */
#include "data/sync/offline_sync_progress.h"

#include <QHashFunctions>

QString OfflineSyncProgress::toString() const
{
    // The label goes in last, together with the flag, so a "%4" inside it is not replaced.
    return QStringLiteral("OfflineSyncProgress(total: %1, done: %2, currentLabel: %3, isRunning: %4)")
        .arg(total)
        .arg(done)
        .arg(currentLabel.value_or(QStringLiteral("null")), isRunning ? QStringLiteral("true") : QStringLiteral("false"));
}

size_t qHash(const OfflineSyncProgress& p, size_t seed)
{
    // Hashing the label's presence separates none from an empty label.
    seed = qHashMulti(seed, p.total, p.done, p.isRunning, p.currentLabel.has_value());
    return p.currentLabel ? qHash(*p.currentLabel, seed) : seed;
}
