#pragma once

#include "core/providers/provider_container.h"
#include "core/time/clock.h"

#include <QDateTime>

#include <chrono>
#include <memory>

// The server's idea of the current time, learned from the "Date" header of the chat
// server's replies. The client stamps the messages and drafts it creates with it, so
// that their order agrees with the server's stamps even when the device clock is off.
//
// The offset (server time minus local time) starts at zero at every start and is never
// stored; each accepted sample replaces it.
class ServerClock {
public:
    /// The longest round trip whose sample is believed.
    static constexpr std::chrono::microseconds kMaxRoundTrip = std::chrono::seconds(5);

    explicit ServerClock(std::shared_ptr<Clock> localClock);

    /// The current server time, in local time.
    QDateTime agora() const;
    /// The current server time, microseconds since the Unix epoch.
    qint64 serverNowMicros() const;
    /// Local time, microseconds since the Unix epoch.
    qint64 localNowMicros() const { return m_clock->nowMicros(); }

    std::chrono::microseconds offset() const { return m_offset; }

    /// Learns the offset from one exchange: the request left at `sentMicros`, the reply
    /// carrying `serverMicros` arrived at `receivedMicros`. The server's time is taken to
    /// belong to the middle of the round trip. A round trip below zero (the local clock
    /// was set back meanwhile) or above five seconds teaches nothing. Answers whether the
    /// sample was taken.
    bool aprender(qint64 serverMicros, qint64 sentMicros, qint64 receivedMicros);

private:
    std::shared_ptr<Clock> m_clock;
    std::chrono::microseconds m_offset{0};
};

/// The process's one ServerClock, over the process's clock.
extern const Provider<ServerClock> serverClockProvider;
