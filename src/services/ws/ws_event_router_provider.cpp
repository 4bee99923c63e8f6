/*
 * Creates the event router on first read, ties its disposal to the provider, and offers a start
 * function that logs failures.
 */
#include "services/ws/ws_event_router_provider.h"

#include "core/logger/app_logger.h"

const Provider<WsEventRouter> wsEventRouterProvider(QStringLiteral("wsEventRouterProvider"), [](Ref& ref) {
    auto router = std::make_shared<WsEventRouter>(ref.container());
    WsEventRouter* raw = router.get();
    // The callback holds a plain pointer, so it does not become another owner of the router.
    ref.onDispose([raw] { raw->dispose(); });
    return router;
});

void startWsEventRouter(ProviderContainer& container)
{
    try {
        container.read(wsEventRouterProvider)->start();
    } catch (const std::exception& error) {
        AppLogger::instance().w(QStringLiteral("startWsEventRouter failed"), error);
    }
}
