/*
 * Answers a conversation-open request by bringing the window forward and then navigating, reading
 * both targets from the container at click time.
 */
#include "app/notification_click_navigation.h"

#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/providers/provider_container.h"
#include "platform/window/window_controller_provider.h"
#include "services/ws/ws_event_router.h"

#include <QPointer>

void followNotificationClicks(ProviderContainer& container, WsEventRouter& events)
{
    // The connection lives as long as the event router, so a container destroyed earlier leaves
    // this null and the click does nothing.
    QPointer<ProviderContainer> guard(&container);
    QObject::connect(&events, &WsEventRouter::conversationOpenRequested, &events, [guard](qint64 conversationId) {
        if (!guard)
            return;
        try {
            const std::shared_ptr<WindowController> window = guard->read(windowControllerProvider);
            if (window->isMinimized())
                window->restore();
            window->show();
            window->focus();
        } catch (const std::exception&) {
        }
        // A separate try, so a window failure cannot stop the navigation.
        try {
            guard->read(routerProvider)->go(QStringLiteral("/chat/%1").arg(conversationId));
        } catch (const std::exception&) {
        }
    });
}
