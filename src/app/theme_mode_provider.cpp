/*
 * Builds the notifier on the secure storage and starts its load before handing it out.
 */
#include "app/theme_mode_provider.h"

#include "data/storage/secure_storage_service.h"

const Provider<ThemeModeNotifier> themeModeProvider("themeModeProvider", [](Ref& ref) {
    auto notifier = std::make_shared<ThemeModeNotifier>(ref.watch(secureStorageServiceProvider));
    notifier->load();
    return notifier;
});
