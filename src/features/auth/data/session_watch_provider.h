#pragma once

#include "core/providers/provider_container.h"
#include "data/session/session_watch.h"

/// The session as per-user data follows it: it follows the session controller's state.
extern const Provider<SessionWatch> sessionWatchProvider;
