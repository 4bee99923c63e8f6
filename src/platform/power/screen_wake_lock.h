#pragma once

#include <QCoro/QCoroTask>
#include <QString>

/// Keeps the display awake while held (the screen saver and idle blanking are inhibited).
class ScreenWakeLock {
public:
    virtual ~ScreenWakeLock() = default;
    /// Switches the lock on (`reason` is shown by desktops that list inhibitors) or off.
    /// Fails when the desktop offers no way to hold it; switching on twice holds it once,
    /// switching off when not held does nothing.
    virtual QCoro::Task<> setHeld(bool held, QString reason) = 0;
};
