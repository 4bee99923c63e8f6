#pragma once

#include "platform/power/screen_wake_lock.h"

#include <QList>

#include <stdexcept>

// A display wake lock that records each switch; a test can make switching fail.
class FakeScreenWakeLock final : public ScreenWakeLock {
public:
    QCoro::Task<> setHeld(bool on, QString reason) override
    {
        switches.append(on);
        if (on ? failOn : failOff)
            throw std::runtime_error("no wake lock here");
        held = on;
        lastReason = reason;
        co_return;
    }

    QList<bool> switches;
    bool held = false;
    QString lastReason;
    bool failOn = false;
    bool failOff = false;
};
