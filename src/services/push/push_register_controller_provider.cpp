/*
 * Builds the registration controller from its providers and starts push handling in order: the
 * handler is initialized first, then the controller starts.
 */
#include "services/push/push_register_controller_provider.h"

#include "core/logger/app_logger.h"
#include "data/push/push_providers.h"
#include "features/auth/data/session_watch_provider.h"

#include <QPointer>

const Provider<PushRegisterController> pushRegisterControllerProvider("pushRegisterControllerProvider", [](Ref& ref) {
    return std::make_shared<PushRegisterController>(ref.watch(pushRegisterServiceProvider), ref.watch(sessionWatchProvider),
                                                    ref.watch(pushTokenStreamProvider));
});

QCoro::Task<> bootstrapPush(ProviderContainer& container)
{
    // The container may be destroyed during the wait; the guard then turns null and the controller
    // is not started.
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<PushHandler> handler = container.read(pushHandlerProvider);
        QCoro::Task<> initializing = handler->initialize();
        co_await std::move(initializing);
        if (guard)
            guard->read(pushRegisterControllerProvider)->start();
    } catch (...) {
        // Also reached when initialize() throws, in which case the controller is not started.
        AppLogger::instance().w(QStringLiteral("bootstrapPush failed"), std::current_exception());
    }
}
