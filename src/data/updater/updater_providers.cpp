#include "data/updater/updater_providers.h"

const Provider<UpdateAvailableState> updateAvailableProvider(
    "updateAvailableProvider", [](Ref&) { return std::make_shared<UpdateAvailableState>(); });
