#pragma once

#include "core/providers/provider_container.h"
#include "data/ws/ws_client_provider.h"
#include "features/presence/data/presence_api.h"
#include "features/presence/data/presence_heartbeat.h"
#include "features/presence/data/presence_repository.h"

/// The presence calls over the session's HTTP client (rebuilt with each session).
extern const Provider<PresenceApi> presenceApiProvider;
/// The one heartbeat; starts off; disposed with the container.
extern const Provider<PresenceHeartbeat> presenceHeartbeatProvider;
extern const Provider<PresenceRepository> presenceRepositoryProvider;
