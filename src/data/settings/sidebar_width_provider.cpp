/*
 * Builds the notifier over the secure storage and starts its load, returning it before the stored
 * width is known.
 */
#include "data/settings/sidebar_width_provider.h"

#include "data/storage/secure_storage_service.h"

const Provider<SidebarWidthNotifier> sidebarWidthProvider("sidebarWidthProvider", [](Ref& ref) {
    auto notifier = std::make_shared<SidebarWidthNotifier>(ref.watch(secureStorageServiceProvider));
    notifier->load();
    return notifier;
});
