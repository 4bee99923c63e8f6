#pragma once

#include "core/providers/provider_container.h"
#include "data/http/api_client.h"

/// The one shared HTTP client, built at its first read over the cookie jar of
/// cookieJarProvider (which it watches), the server clock, the session-expired signal and the session generation.
/// Its chain: the cookie step, ServerClockInterceptor, AuthInterceptor.
extern const Provider<ApiClient> apiClientProvider;
