#pragma once

#include "core/providers/provider_container.h"
#include "services/session/open_session.h"

/// The one hand-over point of the open session scope's objects; it follows no user.
extern const Provider<OpenSession> openSessionProvider;
