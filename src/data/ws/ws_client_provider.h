#pragma once

#include "core/providers/provider_container.h"
#include "data/ws/ws_client.h"
#include "data/ws/ws_client_presence.h"

/// The application's one WebSocket client, over the session's cookie jar, reading the
/// last recorded event sequence number from the cache each time it connects. Disposing
/// the provider disposes the client.
extern const Provider<WsClient> wsClientProvider;

/// The same client, as presence sees it.
extern const Provider<WsClientPresence> wsClientPresenceProvider;
