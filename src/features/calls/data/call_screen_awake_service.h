#pragma once

#include <QCoro/QCoroTask>

#include <functional>

/// Keeps the display awake while the in-call screen is open.
class CallScreenAwakeService {
public:
    using AlternarWakelock = std::function<QCoro::Task<>(bool on)>;

    explicit CallScreenAwakeService(AlternarWakelock alternarWakelock);

    /// Switches the wake lock on (a failure is logged), then the proximity hook.
    QCoro::Task<> start(bool wantsProximity);
    /// The proximity hook off, then the wake lock off when this service switched it on.
    QCoro::Task<> stop();
    /// No proximity sensor on the desktop.
    QCoro::Task<> setProximity(bool on);

    bool wakelockAtivo() const { return _wakelockAtivo; }

private:
    AlternarWakelock _alternarWakelock;
    bool _wakelockAtivo = false;
};
