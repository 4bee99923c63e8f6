#pragma once

#include "core/providers/provider_container.h"
#include "data/session/session_guard.h"

/// The guard of the session of the moment: made at its first read over the session
/// generation then current, and ended (its requests cancelled) when the next generation
/// begins (a sign-in, the restore settling, the start of a sign-out, an expiry); the next
/// read makes the new session's. The session's HTTP client (sessionApiClientProvider) is
/// built over its `requests()`.
extern const Provider<SessionGuard> sessionGuardProvider;
