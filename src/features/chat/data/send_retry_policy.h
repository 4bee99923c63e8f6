#pragma once

#include "core/time/clock.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

/// How a message send rides out a bad connection: at most three attempts; a failure of
/// the HTTP client itself (a time-out, a lost or refused connection, a status of 500 or
/// more, a cancelled request...) is tried again after 2 s and then 4 s, while any other
/// failure (above all the server refusing the message) ends the send at once. Every wait
/// runs on the injected clock.
///
/// Repeating a send is safe because every attempt carries the same client nonce, which
/// the server uses to store the message only once.
class SendRetryPolicy {
public:
    static constexpr int kMaxAttempts = 3;

    using Attempt = std::function<QCoro::Task<QJsonObject>()>;

    /// `stopped` is asked after each failed attempt and again when the pause after it ends:
    /// once it answers true, that failure ends the send and no other attempt is made.
    SendRetryPolicy(std::shared_ptr<Clock> clock, std::function<bool()> stopped);

    /// Runs the attempt until it succeeds or the policy gives up; the last failure is
    /// raised unchanged.
    QCoro::Task<QJsonObject> run(Attempt attempt) const;

    /// The pause after failed attempt n (1-based): n × 2 s.
    static std::chrono::milliseconds waitAfter(int attempt) { return std::chrono::milliseconds(2000 * attempt); }

    /// True when the failure means the server could not be reached at all: no connection,
    /// a refused or lost connection, a time-out, or an unclassified HTTP failure without a
    /// reply. A message that failed so waits in the outbox as "queued"; anything else
    /// (a server error after the retries, a refusal, a bad certificate, a cancelled
    /// request, a missing file...) marks it "failed".
    static bool _falhaDeTransporte(const std::exception_ptr& error);

private:
    static QCoro::Task<QJsonObject> runAttempts(std::shared_ptr<Clock> clock, std::function<bool()> stopped, Attempt attempt);

    std::shared_ptr<Clock> m_clock;
    std::function<bool()> m_stopped;
};
