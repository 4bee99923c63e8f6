#pragma once

#include "data/local/message_cache_row.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

/// The offline outbox's drain: sends the "queued" rows of the message cache one at a
/// time, oldest stamp first, and stops at the first row that is still "queued" after its
/// resend (the network is still down), so that an offline outbox costs one attempt per
/// trigger, not one per row. A row that was sent, or failed for good, lets the drain go on.
///
/// Single flight: a drain asked for while one runs returns at once, without waiting; the
/// running drain makes one more pass when it ends (however many asks came meanwhile), so an
/// ask that came after the pass had paused, or had read its rows, is not lost.
class OutboxDrain {
public:
    struct Steps {
        /// Every "queued" row, oldest first.
        std::function<QCoro::Task<QList<MessageCacheRow>>()> queued;
        /// Whether this drain may send the row (it is the signed-in user's own).
        std::function<bool(const MessageCacheRow&)> owned;
        /// Sends one row again, under its own id and nonce.
        std::function<QCoro::Task<>(MessageCacheRow)> resend;
        /// The row with that id as it is now.
        std::function<QCoro::Task<std::optional<MessageCacheRow>>(qint64)> reread;
        /// True once the owner is gone: the drain stops before its next row.
        std::function<bool()> stopped;
    };

    explicit OutboxDrain(Steps steps);

    /// Drains once; never fails (every failure is logged).
    QCoro::Task<> run();

private:
    QCoro::Task<> drain();

    Steps m_steps;
    bool m_running = false;
    bool m_again = false;
};
