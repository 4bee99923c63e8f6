/*
 * Wires the push objects for the desktop. Null implementations fill in for the notification
 * component and the token source, while the handler and the register service are the working
 * classes, built over watched dependencies.
 */
#include "data/push/push_providers.h"

#include "data/http/sessionless_api_client_provider.h"
#include "data/storage/secure_storage_service.h"
#include "platform/notifications/null_local_notifications.h"
#include "platform/notifications/null_push_token_source.h"

const Provider<LocalNotifications> localNotificationsProvider("localNotificationsProvider", [](Ref&) {
    return std::make_shared<NullLocalNotifications>();
});

const Provider<PushTokenSource> pushTokenStreamProvider("pushTokenStreamProvider",
                                                        [](Ref&) { return std::make_shared<NullPushTokenSource>(); });

const Provider<PushHandler> pushHandlerProvider("pushHandlerProvider", [](Ref& ref) {
    return std::make_shared<PushHandler>(ref.watch(localNotificationsProvider));
});

// Uses the sessionless client rather than the session's, so a new session generation does not
// cancel a registration or revocation in flight.
const Provider<PushRegisterService> pushRegisterServiceProvider("pushRegisterServiceProvider", [](Ref& ref) {
    return std::make_shared<PushRegisterService>(ref.watch(sessionlessApiClientProvider),
                                                 ref.watch(secureStorageServiceProvider));
});
