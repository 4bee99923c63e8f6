#pragma once

#include "core/providers/provider_container.h"
#include "data/updater/update_available_state.h"
#include "data/updater/update_download_controller.h"

/// Whether an update is available, as the last successful check found.
extern const Provider<UpdateAvailableState> updateAvailableProvider;

/// The application's one update download, watched by the update dialog and the rail.
extern const Provider<UpdateDownloadController> updateDownloadControllerProvider;
