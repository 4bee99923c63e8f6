#include "data/push/push_providers.h"

#include "core/logger/app_logger.h"
#include "data/http/api_client_provider.h"
#include "data/session/session_watch_provider.h"
#include "data/storage/secure_storage_service.h"
#include "platform/null_local_notifications.h"
#include "platform/null_push_token_source.h"

#include <QPointer>

const Provider<LocalNotifications> localNotificationsProvider("localNotificationsProvider", [](Ref&) {
    return std::make_shared<NullLocalNotifications>();
});

const Provider<PushTokenSource> pushTokenStreamProvider("pushTokenStreamProvider",
                                                        [](Ref&) { return std::make_shared<NullPushTokenSource>(); });

const Provider<PushHandler> pushHandlerProvider("pushHandlerProvider", [](Ref& ref) {
    return std::make_shared<PushHandler>(ref.watch(localNotificationsProvider));
});

const Provider<PushRegisterService> pushRegisterServiceProvider("pushRegisterServiceProvider", [](Ref& ref) {
    return std::make_shared<PushRegisterService>(ref.watch(apiClientProvider), ref.watch(secureStorageServiceProvider));
});

const Provider<PushRegisterController> pushRegisterControllerProvider("pushRegisterControllerProvider", [](Ref& ref) {
    return std::make_shared<PushRegisterController>(ref.watch(pushRegisterServiceProvider), ref.watch(sessionWatchProvider),
                                                    ref.watch(pushTokenStreamProvider));
});

QCoro::Task<> bootstrapPush(ProviderContainer& container)
{
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<PushHandler> handler = container.read(pushHandlerProvider);
        QCoro::Task<> initializing = handler->initialize();
        co_await std::move(initializing);
        if (guard)
            guard->read(pushRegisterControllerProvider)->start();
    } catch (...) {
        AppLogger::instance().w(QStringLiteral("bootstrapPush failed"), std::current_exception());
    }
}
