/*
 * Launches recovery work in widening steps: the outbox drain, then the sidebar and active
 * conversation, then the full sync behind its gap and spacing checks; onReady() awaits none of it.
 */
#include "services/ws/ws_catch_up.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/time/clock.h"
#include "services/ws/sidebar_refresh_throttle.h"
#include "services/ws/ws_message_sink.h"
#include "services/ws/ws_route_context.h"

WsCatchUp::WsCatchUp(WsRouteContext& context, SidebarRefreshThrottle& sidebar)
    : m_context(context)
    , m_sidebar(sidebar)
{
}

void WsCatchUp::onReady(const QJsonObject& event)
{
    const QJsonValue data = event.value(QLatin1String("data"));
    const bool hasGap = data.isObject() && data.toObject().contains(QLatin1String("gap"));
    const QJsonValue gapValue = hasGap ? data.toObject().value(QLatin1String("gap")) : QJsonValue();
    // A gap of true or no "gap" key lets the full sync go ahead; false, or a non-boolean such as
    // 1, ends at the later check.
    const bool gap = hasGap && gapValue.isBool() && gapValue.toBool();

    // The server is reachable again: whatever waits in the outbox can go now. The drain
    // is single-flight, so one started by start-up or the network monitor is joined.
    detached([this] { return m_context.sink()->flushOutbox(); }, QStringLiteral("[ws-router] outbox drain on reconnect"));

    if (!m_firstReadySeen) {
        m_firstReadySeen = true;
        return;
    }
    m_sidebar.request();
    if (m_context.activeConversationId > 0) {
        // The id is copied now, so switching conversations later does not redirect this refetch.
        detached([this, id = m_context.activeConversationId] { return m_context.sink()->refreshActive(id); },
                 QStringLiteral("[ws-router] reconnect active refetch"));
    }
    if (hasGap && !gap)
        return;
    const qint64 now = m_context.clock->nowMicros();
    // After a sync launched at 100 s, a reconnect at 120 s is skipped and one at 130 s passes. The
    // stamp is set at launch, so a failed sync uses up the spacing too.
    if (now - m_lastCatchUpMicros < kSpacingMicros)
        return;
    m_lastCatchUpMicros = now;
    detached(
        [this, gap] {
            QCoro::Task<> sync = m_context.sink()->runFullSync();
            appLog().i(QStringLiteral("[ws-router] reconnect full-sync disparado (gap=%1)")
                           .arg(gap ? QStringLiteral("true") : QStringLiteral("false")));
            return sync;
        },
        QStringLiteral("[ws-router] catch-up on reconnect"));
}
