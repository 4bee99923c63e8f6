#pragma once

#include "core/time/clock.h"

#include <QPointer>
#include <vector>

// A clock that only moves when a test advances it. Timers fire in deadline order,
// each seeing the clock at its own deadline.
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 startMicros = 1'700'000'000'000'000);

    qint64 nowMicros() const override { return m_nowMicros; }
    qint64 elapsedMs() const override { return m_elapsedMs; }
    std::unique_ptr<ClockTimer> createTimer() override;

    /// Moves time forward, firing every timer that falls due on the way.
    /// Queued events (coroutine resumptions) are processed after each firing.
    void advance(std::chrono::milliseconds by);
    /// Sets the wall clock alone (a device clock change); monotonic time stays.
    void setWallMicros(qint64 micros) { m_nowMicros = micros; }

    /// Number of timers currently running.
    int activeTimers() const;

private:
    friend class FakeClockTimer;
    qint64 m_nowMicros;
    qint64 m_elapsedMs = 0;
    std::vector<QPointer<class FakeClockTimer>> m_timers;
};
