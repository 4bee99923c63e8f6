#pragma once

#include "core/providers/provider_container.h"
#include "platform/power/screen_wake_lock.h"

/// The display wake lock of the session bus's desktop.
extern const Provider<ScreenWakeLock> screenWakeLockProvider;
