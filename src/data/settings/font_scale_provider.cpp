/*
 * Builds the notifier over the secure storage and starts its load without waiting for the result.
 */
#include "data/settings/font_scale_provider.h"

#include "data/storage/secure_storage_service.h"

const Provider<FontScaleNotifier> fontScaleProvider("fontScaleProvider", [](Ref& ref) {
    auto notifier = std::make_shared<FontScaleNotifier>(ref.watch(secureStorageServiceProvider));
    notifier->load();
    return notifier;
});
