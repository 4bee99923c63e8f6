#pragma once

#include <QDateTime>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

// The one seam for time. Every timer, back-off, throttle and timestamp of the client
// goes through a Clock, so tests drive time by hand instead of sleeping.

/// A timer created by a Clock. Single-shot or repeating, like QTimer.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

signals:
    void timeout();
};

class Clock {
public:
    virtual ~Clock() = default;

    /// Wall-clock time, microseconds since the Unix epoch (UTC).
    virtual qint64 nowMicros() const = 0;
    /// Monotonic milliseconds since an arbitrary start; never goes back.
    virtual qint64 elapsedMs() const = 0;
    /// A new timer driven by this clock, owned by the caller.
    virtual std::unique_ptr<ClockTimer> createTimer() = 0;

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMicros() / 1000, Qt::UTC); }
    qint64 nowMs() const { return nowMicros() / 1000; }

    /// Completes after `duration` of this clock's time.
    QCoro::Task<> sleep(std::chrono::milliseconds duration);
};

/// The real clock: system time and QTimer.
class SystemClock final : public Clock {
public:
    SystemClock();
    qint64 nowMicros() const override;
    qint64 elapsedMs() const override;
    std::unique_ptr<ClockTimer> createTimer() override;

private:
    qint64 m_startNs;
};
