/*
 * Implements the real clock on the standard clocks and QTimer, and a sleep that works on any Clock
 * because it only uses createTimer.
 */
#include "core/time/clock.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>

namespace {

class QtClockTimer final : public ClockTimer {
public:
    QtClockTimer()
    {
        // Qt's default coarse timers may be off by about 5 percent of the interval.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }

private:
    QTimer m_timer;
};

// The steady clock is unaffected when the system time is set, which elapsedMs relies on.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

QCoro::Task<> Clock::sleep(std::chrono::milliseconds duration)
{
    // The coroutine frame owns the timer, so it lives until the wait is over.
    auto timer = createTimer();
    timer->setSingleShot(true);
    timer->start(duration);
    co_await qCoro(timer.get(), &ClockTimer::timeout);
}

SystemClock::SystemClock()
    : m_startNs(monotonicNs())
{
}

qint64 SystemClock::nowMicros() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

qint64 SystemClock::elapsedMs() const
{
    // Whole milliseconds, cut: 2,500,000 ns gives 2.
    return (monotonicNs() - m_startNs) / 1'000'000;
}

std::unique_ptr<ClockTimer> SystemClock::createTimer()
{
    return std::make_unique<QtClockTimer>();
}
