#pragma once

#include "core/providers/provider_container.h"
#include "data/session/session_watch.h"

/// The session as per-user data follows it. Start-up feeds it from the session controller;
/// until then it stays Unknown.
extern const Provider<SessionWatch> sessionWatchProvider;
