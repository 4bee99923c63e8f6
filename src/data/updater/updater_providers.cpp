/*
 * Creates the shared update state and the download controller by default construction, taking
 * nothing from the Ref.
 */
#include "data/updater/updater_providers.h"

const Provider<UpdateAvailableState> updateAvailableProvider(
    "updateAvailableProvider", [](Ref&) { return std::make_shared<UpdateAvailableState>(); });

const Provider<UpdateDownloadController> updateDownloadControllerProvider("updateDownloadControllerProvider", [](Ref&) {
    return std::make_shared<UpdateDownloadController>();
});
