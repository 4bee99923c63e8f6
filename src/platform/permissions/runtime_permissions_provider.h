#pragma once

#include "core/providers/provider_container.h"
#include "platform/permissions/runtime_permissions.h"

/// The platform's runtime permissions (DesktopRuntimePermissions on the session bus).
extern const Provider<RuntimePermissions> runtimePermissionsProvider;
