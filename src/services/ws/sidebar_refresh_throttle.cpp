/*
 * Either refreshes at once and stamps the time, or arms one timer that calls request() again once
 * the spacing is over.
 */
#include "services/ws/sidebar_refresh_throttle.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "features/conversations/data/conversations_repository.h"
#include "services/session/session_objects.h"
#include "services/ws/ws_route_context.h"

SidebarRefreshThrottle::SidebarRefreshThrottle(WsRouteContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
}

void SidebarRefreshThrottle::stop()
{
    m_timer.reset();
}

void SidebarRefreshThrottle::request()
{
    if (m_context.disposed)
        return;
    const qint64 now = m_context.clock->nowMicros();
    const qint64 elapsed = now - m_lastRefreshMicros;
    if (elapsed >= kSpacingMicros) {
        // The stamp is set even when no session is open, so such a request uses up the spacing
        // too.
        m_lastRefreshMicros = now;
        m_timer.reset();
        if (const std::shared_ptr<const SessionObjects> session = m_context.session())
            detached([sidebar = session->sidebar] { return sidebar->refresh(); }, QStringLiteral("[ws-router] sidebar refresh"));
        return;
    }
    if (m_timer)
        return;
    // With 400000 µs elapsed the wait is (600000 + 999) / 1000 = 600 ms; with 999500 µs elapsed it
    // is 1499 / 1000 = 1 ms, not 0.
    m_timer = m_context.clock->createTimer();
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] {
        // The timer may not be destroyed inside its own signal.
        m_timer.release()->deleteLater();
        // m_timer is already empty here, so a clock still short of the spacing arms a new timer
        // and the request is not lost.
        request();
    });
    // Rounded up so that the trailing refresh never comes before the spacing has passed.
    m_timer->start(std::chrono::milliseconds((kSpacingMicros - elapsed + 999) / 1000));
}
