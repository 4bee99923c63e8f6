#pragma once

#include "core/providers/provider_container.h"
#include "data/http/api_client.h"

/// The HTTP client of the signed-in user's requests: every provider that asks the server
/// something on the user's behalf builds its API over this one. It is a client of the
/// session of the moment (ApiClient::forSession over sessionGuardProvider's requests) and
/// is rebuilt, with everything built over it, each time a generation begins (a sign-in, the
/// restore settling, the start of a sign-out, an expiry). The guard ends as its generation
/// does: the requests in flight are abandoned, and an operation that still holds the client
/// (a file read, a reply it waits for between two requests) fails at once as cancelled at
/// its next request and sends nothing in the next user's name.
///
/// The signed-in user's SessionScope makes its own client of the same kind for the objects
/// it builds; what runs between sessions reads sessionlessApiClientProvider.
extern const Provider<ApiClient> sessionApiClientProvider;
