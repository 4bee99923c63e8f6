/*
 * Supplies the freedesktop notifier, on its default session bus, as the desktop's notifier.
 */
#include "platform/notifications/desktop_notifier_provider.h"

#include "platform/notifications/freedesktop_notifier.h"

const Provider<DesktopNotifier> desktopNotifierProvider(
    "desktopNotifierProvider", [](Ref&) { return std::make_shared<FreedesktopNotifier>(); });
