#pragma once

#include "core/providers/provider_container.h"
#include "services/ws/ws_event_router.h"

/// The one event router; disposing the provider disposes the router.
extern const Provider<WsEventRouter> wsEventRouterProvider;

/// Reads the router and starts it; a failure is logged, not passed on.
void startWsEventRouter(ProviderContainer& container);
