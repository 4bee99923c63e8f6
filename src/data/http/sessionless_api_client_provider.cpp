/*
 * Assembles the HTTP client from the base address, the clock and an ordered chain of interceptors.
 */
#include "data/http/sessionless_api_client_provider.h"

#include "core/time/clock_provider.h"
#include "data/http/auth_events.h"
#include "data/http/auth_interceptor.h"
#include "data/http/cookie_interceptor.h"
#include "data/http/cookie_jar_provider.h"
#include "data/http/server_base_url.h"
#include "data/http/server_clock_interceptor.h"
#include "data/session/session_generation_provider.h"

const Provider<ApiClient> sessionlessApiClientProvider("sessionlessApiClientProvider", [](Ref& ref) {
    // Only the jar is watched; the other dependencies are just read while building.
    auto jar = ref.watch(cookieJarProvider);
    std::vector<std::shared_ptr<HttpInterceptor>> chain{
        std::make_shared<CookieInterceptor>(std::move(jar)),
        std::make_shared<ServerClockInterceptor>(ref.read(serverClockProvider)),
        std::make_shared<AuthInterceptor>(ref.read(authEventsProvider), ref.read(sessionGenerationProvider)),
    };
    // The address is worked out here, so the environment variable is consulted when the client is
    // built, not on each request.
    return std::make_shared<ApiClient>(serverBaseUrl(), ref.read(clockProvider), std::move(chain));
});
