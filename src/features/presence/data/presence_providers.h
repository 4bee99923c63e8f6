#pragma once

#include "core/providers/provider_container.h"
#include "features/presence/data/presence_api.h"
#include "features/presence/data/presence_heartbeat.h"
#include "features/presence/data/presence_repository.h"
#include "features/presence/data/ws_client_presence.h"

/// The presence calls over the shared HTTP client (rebuilt with it).
extern const Provider<PresenceApi> presenceApiProvider;
/// The one heartbeat; starts off; disposed with the container.
extern const Provider<PresenceHeartbeat> presenceHeartbeatProvider;
/// The WebSocket's events as presence reads them. Until the WebSocket client provides
/// them, no event arrives.
extern const Provider<WsClientPresence> wsClientPresenceProvider;
extern const Provider<PresenceRepository> presenceRepositoryProvider;
