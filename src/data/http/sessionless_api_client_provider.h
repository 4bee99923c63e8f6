#pragma once

#include "core/providers/provider_container.h"
#include "data/http/api_client.h"

/// The one shared HTTP client, built at its first read over the cookie jar of
/// cookieJarProvider (which it watches), the server clock, the session-expired signal and the session generation.
/// Its chain: the cookie step, ServerClockInterceptor, AuthInterceptor.
///
/// It belongs to no session: each request carries whatever session cookie the jar holds
/// when it leaves, so an operation that waits between two requests over it can finish as
/// the next user. Only what is asked between sessions reads it: the sign-in, registration
/// and the other signed-out screens, the sign-out and the push registration (its
/// revocation leaves as the session ends). Everything done for the signed-in user goes
/// through sessionApiClientProvider (data/session/session_api_client_provider.h) or a
/// session scope's own client, both built over this one.
extern const Provider<ApiClient> sessionlessApiClientProvider;
