/*
 * Builds a session's presence objects: the API on the HTTP client, then the heartbeat and the
 * repository, which share that API and the clock.
 */
#include "features/presence/data/presence_providers.h"

#include "core/time/clock_provider.h"
#include "data/session/session_api_client_provider.h"

const Provider<PresenceApi> presenceApiProvider("presenceApiProvider", [](Ref& ref) {
    return std::make_shared<PresenceApi>(ref.watch(sessionApiClientProvider));
});

const Provider<PresenceHeartbeat> presenceHeartbeatProvider("presenceHeartbeatProvider", [](Ref& ref) {
    auto heartbeat = std::make_shared<PresenceHeartbeat>(ref.watch(presenceApiProvider), ref.read(clockProvider));
    // The callback holds its own reference, so the heartbeat still exists when it is disposed of,
    // and its timer stops even if someone else keeps the object.
    ref.onDispose([heartbeat] { heartbeat->dispose(); });
    return heartbeat;
});

const Provider<PresenceRepository> presenceRepositoryProvider("presenceRepositoryProvider", [](Ref& ref) {
    return std::make_shared<PresenceRepository>(ref.watch(presenceApiProvider), ref.read(clockProvider),
                                                ref.watch(wsClientPresenceProvider));
});
