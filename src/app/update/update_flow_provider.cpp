/*
 * Creates the UpdateFlow from three watched providers, passed in the constructor's order: updater,
 * available flag, download controller.
 */
#include "app/update/update_flow_provider.h"

#include "data/updater/updater_providers.h"
#include "data/updater/windows_updater_provider.h"

const Provider<UpdateFlow> updateFlowProvider("updateFlowProvider", [](Ref& ref) {
    return std::make_shared<UpdateFlow>(ref.watch(windowsUpdaterProvider), ref.watch(updateAvailableProvider),
                                        ref.watch(updateDownloadControllerProvider));
});
