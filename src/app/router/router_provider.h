#pragma once

#include "app/router/router.h"
#include "core/providers/provider_container.h"

/// The application's one router, created at its first read and kept for the life of the
/// container. It starts at "/" with the session still unknown; start-up makes it follow
/// the session controller with `Router::listenToSession`.
extern const Provider<Router> routerProvider;
