#pragma once

#include "core/providers/provider_container.h"
#include "data/session/session_sources.h"

/// The one place where the session's data sources are told to stop.
extern const Provider<SessionSources> sessionSourcesProvider;
