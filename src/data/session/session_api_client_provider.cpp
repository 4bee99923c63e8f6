/*
 * Watches the session guard, so a replaced guard yields a new client carrying the new guard's
 * cancel token.
 */
#include "data/session/session_api_client_provider.h"

#include "data/http/sessionless_api_client_provider.h"
#include "data/session/session_guard_provider.h"

const Provider<ApiClient> sessionApiClientProvider("sessionApiClientProvider", [](Ref& ref) {
    return ApiClient::forSession(ref.watch(sessionlessApiClientProvider), ref.watch(sessionGuardProvider)->requests());
});
