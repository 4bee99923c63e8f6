/*
 * Supplies the display wake lock as a FreedesktopScreenWakeLock with its default bus and
 * application name.
 */
#include "platform/power/screen_wake_lock_provider.h"

#include "platform/power/freedesktop_screen_wake_lock.h"

const Provider<ScreenWakeLock> screenWakeLockProvider("screenWakeLockProvider", [](Ref&) -> std::shared_ptr<ScreenWakeLock> {
    return std::make_shared<FreedesktopScreenWakeLock>();
});
