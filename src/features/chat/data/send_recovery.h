#pragma once

#include "core/time/clock.h"

#include <QFuture>
#include <QList>
#include <QPromise>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

/// What a messages engine does when it starts: the recovery of sends an earlier run left
/// half-done, then, 2 s later, their resend and a drain of the outbox.
///
/// The sweep marks every row left "sending" (and every "sent" row still under a temporary
/// id) "failed"; 2 s later each is resent, in the order found, under its own nonce, so the
/// server keeps it once. The cache remembers which rows the sweep marked until their
/// resend has run, so a run that ends within the delay leaves them to the next start.
/// Only one engine per start recovers (the first of a signed-in user, see
/// InterruptedSendsClaim); the others only drain.
class SendRecovery {
public:
    static constexpr std::chrono::seconds kDelay{2};

    struct Steps {
        /// Marks the interrupted sends "failed" and gives their ids.
        std::function<QCoro::Task<QList<qint64>>()> markStale;
        /// Resends one row.
        std::function<QCoro::Task<>(qint64)> retry;
        /// The resend of one recovered row has run (whatever its outcome); may be empty.
        std::function<QCoro::Task<>(qint64)> resent;
        /// Drains the outbox once.
        std::function<QCoro::Task<>()> drain;
        /// True once the owner is gone: nothing more starts.
        std::function<bool()> stopped;
    };

    /// `recover`: whether this engine recovers interrupted sends, or only drains.
    SendRecovery(std::shared_ptr<Clock> clock, Steps steps, bool recover);
    ~SendRecovery();

    /// The sweep, then (2 s later) the resends and the drain; completes when all have run.
    /// Never fails: a failed sweep recovers nothing, a failed resend is logged.
    QCoro::Task<> run();

    /// Completes once the sweep has run (at once when this engine does not recover).
    QFuture<void> sweep() const { return m_sweep; }

private:
    QCoro::Task<> _autoResendRecovered(QList<qint64> ids);
    QCoro::Task<> _drenarAposArranque();

    std::shared_ptr<Clock> m_clock;
    Steps m_steps;
    bool m_recover;
    std::shared_ptr<QPromise<void>> m_sweepDone;
    QFuture<void> m_sweep;
};
