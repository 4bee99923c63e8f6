/*
 * Builds each setting over the shared storage service and starts its read without waiting for it.
 */
#include "data/sync/sync_settings_providers.h"

#include "data/storage/secure_storage_service.h"

const Provider<SyncWindowNotifier> syncWindowMonthsProvider("syncWindowMonthsProvider", [](Ref& ref) {
    auto notifier = std::make_shared<SyncWindowNotifier>(ref.watch(secureStorageServiceProvider));
    // A reader may see the default of 3 first; loaded() waits for the stored value.
    notifier->load();
    return notifier;
});

const Provider<PageSizeNotifier> pageSizeProvider("pageSizeProvider", [](Ref& ref) {
    auto notifier = std::make_shared<PageSizeNotifier>(ref.watch(secureStorageServiceProvider));
    notifier->load();
    return notifier;
});
