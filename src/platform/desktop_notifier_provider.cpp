/*
 * Supplies a FreedesktopNotifier, built without arguments, as the program's DesktopNotifier.
 */
#include "platform/desktop_notifier_provider.h"

#include "platform/freedesktop_notifier.h"

const Provider<DesktopNotifier> desktopNotifierProvider(
    "desktopNotifierProvider", [](Ref&) { return std::make_shared<FreedesktopNotifier>(); });
