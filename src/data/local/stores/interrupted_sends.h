#pragma once

#include <QList>
#include <QString>

class CacheOperations;

/// The start-up recovery of sends an earlier run left half-done, on the database worker.
///
/// `recoverInterruptedSends` marks the interrupted sends as
/// `OutboxStore::markStaleSendingAsFailed` does and adds every row an earlier start marked
/// whose resend never ran (that run ended within the resend's delay) and that is still
/// "failed". Each answered id stays recorded in sync_state ("interrupted_send:<id>") until
/// `forgetInterruptedSend`, so a run killed between the sweep and the resend leaves the row
/// to the next start instead of failed for good. Ids in ascending order; run it in one
/// transaction.
namespace InterruptedSends {

QList<qint64> recoverInterruptedSends(CacheOperations& ops);
/// The resend of this row has run, whatever its outcome: no later start resends it.
void forgetInterruptedSend(CacheOperations& ops, qint64 id);
/// The sync_state keys of that record start with this.
inline QString keyPrefix() { return QStringLiteral("interrupted_send:"); }

} // namespace InterruptedSends
