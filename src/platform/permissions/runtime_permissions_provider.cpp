/*
 * Supplies the runtime permissions by building a DesktopRuntimePermissions with its default
 * connection, the session bus.
 */
#include "platform/permissions/runtime_permissions_provider.h"

#include "platform/permissions/desktop_runtime_permissions.h"

const Provider<RuntimePermissions> runtimePermissionsProvider(
    "runtimePermissionsProvider",
    [](Ref&) -> std::shared_ptr<RuntimePermissions> { return std::make_shared<DesktopRuntimePermissions>(); });
