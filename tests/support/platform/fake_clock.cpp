/*
 * Drives timers from a hand-moved clock: each timer stores a deadline in monotonic milliseconds,
 * and `advance` jumps from one due deadline to the next until the target is reached. Wall time
 * moves by the same steps in microseconds. Starting a timer never fires it; that happens only
 * inside `advance`.
 */
#include "support/platform/fake_clock.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

class FakeClockTimer final : public ClockTimer {
public:
    explicit FakeClockTimer(FakeClock* clock)
        : m_clock(clock)
    {
    }
    void start(std::chrono::milliseconds interval) override
    {
        m_interval = interval.count();
        // A negative interval counts as zero, which makes the timer due at the next `advance`,
        // even one of 0 ms.
        m_deadline = m_clock->m_elapsedMs + std::max<qint64>(0, m_interval);
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

    FakeClock* m_clock;
    qint64 m_interval = 0;
    qint64 m_deadline = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

FakeClock::FakeClock(qint64 startMicros)
    : m_nowMicros(startMicros)
{
}

std::unique_ptr<ClockTimer> FakeClock::createTimer()
{
    auto timer = std::make_unique<FakeClockTimer>(this);
    // The caller owns the timer; the clock keeps only a guarded pointer, which turns null when the
    // timer is deleted.
    m_timers.emplace_back(timer.get());
    return timer;
}

int FakeClock::activeTimers() const
{
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(),
                                          [](const auto& t) { return t && t->isActive(); }));
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    const qint64 target = m_elapsedMs + by.count();
    // Work already queued runs at the old time, so timers it starts count from there.
    QCoreApplication::processEvents();
    for (;;) {
        // Searched afresh on each round, since a handler may create, restart, stop or delete
        // timers.
        m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t.isNull(); }),
                       m_timers.end());
        FakeClockTimer* next = nullptr;
        qint64 due = std::numeric_limits<qint64>::max();
        for (const auto& t : m_timers) {
            // The strict comparison lets the timer created first win when deadlines are equal.
            if (t->m_active && t->m_deadline <= target && t->m_deadline < due) {
                due = t->m_deadline;
                next = t.data();
            }
        }
        if (!next)
            break;
        // From 100 ms, an advance of 250 with a timer due at 150 adds 50,000 µs here and the other
        // 200,000 after the loop.
        m_nowMicros += (due - m_elapsedMs) * 1000;
        m_elapsedMs = due;
        // Updated before the signal, so a handler that stops or restarts the timer has the last
        // word. The step of at least 1 ms keeps a repeating timer of interval zero from holding
        // the loop at one instant.
        if (next->m_singleShot)
            next->m_active = false;
        else
            next->m_deadline = due + std::max<qint64>(1, next->m_interval);
        emit next->timeout();
        QCoreApplication::processEvents();
    }
    m_nowMicros += (target - m_elapsedMs) * 1000;
    m_elapsedMs = target;
    QCoreApplication::processEvents();
}
