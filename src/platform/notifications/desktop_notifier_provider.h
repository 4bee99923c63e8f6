#pragma once

#include "core/providers/provider_container.h"
#include "platform/notifications/desktop_notifier.h"

/// The desktop's notification pop-ups (the freedesktop notification service on the
/// session bus). Tests override it with a recording notifier.
extern const Provider<DesktopNotifier> desktopNotifierProvider;
