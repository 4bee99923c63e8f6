#pragma once

#include "features/chat/data/signed_in_user.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class AppDatabase;
class Clock;

/// Delivery receipts of the user's own messages. A receipt only ever raises a row's status
/// (never lowers it, never touches "failed"); a receipt for a row not written yet waits,
/// the strongest per id, until the row is (`applyPending`).
///
/// Waiting is bounded: a message normally follows its receipt within seconds (the reply to
/// its send, its event), while receipts for messages this cache never holds (old messages
/// of a conversation never opened) would otherwise gather for the whole session. A receipt
/// waits at most `kMaxWait` from the first one for its message, and at most `kMaxPending`
/// messages wait at once (the longest waiting give way). A history page brings the
/// server's status of such a message anyway.
class ReceiptStatusWriter {
public:
    static constexpr qsizetype kMaxPending = 1000;
    static constexpr std::chrono::milliseconds kMaxWait = std::chrono::minutes(10);

    ReceiptStatusWriter(std::shared_ptr<AppDatabase> db, SignedInUser user, std::shared_ptr<Clock> clock);

    /// A receipt for one of the user's messages; `played` also marks a voice message played.
    QCoro::Task<> apply(qint64 messageId, QString status, bool played);
    /// The receipt that waited for this row, if any, lands now (unless it waited too long).
    /// Never fails.
    QCoro::Task<> applyPending(qint64 messageId);
    /// Whether a receipt waits for this row (one that waited too long no longer does).
    bool hasPending(qint64 messageId);
    /// The receipt that waited for this row (unless it waited too long), which the caller
    /// now writes together with the row; it no longer waits.
    std::optional<QString> takePending(qint64 messageId);
    /// A receipt taken with takePending whose row could not be written waits again.
    void putBack(qint64 messageId, const QString& status);

    /// How many messages have a receipt waiting for them.
    qsizetype pendingCount() const { return m_pending.size(); }

    /// Drops every waiting receipt; later ones no longer wait.
    void dispose();

private:
    struct Pending {
        QString status;
        qint64 sinceMs = 0; // the clock's elapsed time at the first receipt for the message
        quint64 order = 0;  // key in m_order
    };

    /// Keeps the receipt for later, the strongest per message, within the bounds.
    void keep(qint64 messageId, const QString& status);
    /// Drops the receipts that waited too long, then the longest waiting beyond the cap.
    void prune();
    void forget(QHash<qint64, Pending>::iterator it);

    std::shared_ptr<AppDatabase> m_db;
    SignedInUser m_user;
    std::shared_ptr<Clock> m_clock;
    QHash<qint64, Pending> m_pending;
    std::map<quint64, qint64> m_order; // arrival order to message id, oldest first
    quint64 m_nextOrder = 0;
    bool m_disposed = false;
};
