#pragma once

#include "core/providers/provider_container.h"
#include "features/forward/data/frequentes_api.h"

/// The frequent-recipients endpoint over the session's HTTP client.
extern const Provider<FrequentesApi> frequentesApiProvider;
