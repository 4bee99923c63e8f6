/*
 * Gathers the application's shared services into the inputs of a session scope and ties the
 * scope's life to them. Inputs taken with watch rebuild the scope when they change, while those
 * taken with read are only picked up at build time. Disposal, whether from a watched input or from
 * the stopping signal, closes the scope.
 */
#include "services/session/session_scope_provider.h"

#include "core/time/clock_provider.h"
#include "core/time/server_clock.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/local/app_database_provider.h"
#include "data/media/providers.h"
#include "data/net/providers.h"
#include "data/session/session_generation_provider.h"
#include "data/session/session_sources_provider.h"
#include "data/ws/ws_client_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/calls/data/webrtc_call_service_provider.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/conversations/data/conversations_providers.h"
#include "services/session/open_session_provider.h"

const Provider<SessionScope> sessionScopeProvider("sessionScopeProvider", [](Ref& ref) {
    SessionScope::Inputs inputs;
    inputs.username = *ref.watch(currentUsernameProvider);
    inputs.database = ref.watch(appDatabaseProvider);
    inputs.generation = ref.read(sessionGenerationProvider);
    inputs.events = ref.watch(wsClientProvider);
    inputs.http = ref.watch(sessionlessApiClientProvider);
    inputs.engine.mediaDownloader = ref.watch(mediaDownloaderProvider);
    inputs.engine.networkMonitor = ref.watch(networkMonitorProvider);
    inputs.engine.clock = ref.read(clockProvider);
    inputs.engine.serverClock = ref.read(serverClockProvider);
    inputs.calls = meshCallEngineDependencies(ref);
    // The session's end reaches the scope even when the user name is read as unchanged.
    ref.invalidateOn(ref.read(sessionSourcesProvider).get(), &SessionSources::stopping);
    inputs.recovery = ref.read(interruptedSendsClaimProvider);
    inputs.sidebarFirstPage = ref.read(sidebarFirstPageProvider);
    inputs.handOver = ref.read(openSessionProvider);
    auto scope = std::make_shared<SessionScope>(std::move(inputs));
    // The close is explicit because other holders of the shared pointer can keep the scope alive
    // after the provider drops it, which would delay the destructor. The callback takes a raw
    // pointer so that it is not one more such holder.
    ref.onDispose([s = scope.get()] { s->close(); });
    return scope;
});
