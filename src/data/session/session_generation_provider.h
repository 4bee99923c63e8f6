#pragma once

#include "core/providers/provider_container.h"
#include "data/session/session_generation.h"

/// The run's one session generation: the session controller advances it, the HTTP client
/// stamps requests with it.
extern const Provider<SessionGeneration> sessionGenerationProvider;
