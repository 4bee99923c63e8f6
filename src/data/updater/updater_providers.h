#pragma once

#include "core/providers/provider_container.h"
#include "data/updater/update_available_state.h"

/// Whether an update is available, as the last successful check found.
extern const Provider<UpdateAvailableState> updateAvailableProvider;
