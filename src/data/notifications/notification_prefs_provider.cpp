/*
 * Builds the notifier over its two stores and starts loading at once, so a reader may first see
 * the default and later a change.
 */
#include "data/notifications/notification_prefs_provider.h"

#include "data/storage/secure_storage_service.h"

const Provider<NotificationPrefsNotifier> notificationPrefsProvider("notificationPrefsProvider", [](Ref& ref) {
    auto notifier = std::make_shared<NotificationPrefsNotifier>(ref.watch(secureStorageServiceProvider),
                                                                ref.watch(callRingtoneStoreProvider));
    notifier->load();
    return notifier;
});
