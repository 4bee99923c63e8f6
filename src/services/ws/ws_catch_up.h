#pragma once

#include <QJsonObject>

class SidebarRefreshThrottle;
class WsRouteContext;

/// The router's catch-up after "ws:ready". Every "ws:ready" drains the outbox (the server
/// answers again). After a reconnect (the first "ws:ready" after start excepted) the
/// sidebar and the open conversation are fetched again, and a full sync runs at most once
/// per 30 s, not when the server says nothing was missed ("gap" present and not true).
class WsCatchUp {
public:
    static constexpr qint64 kSpacingMicros = 30000000;

    WsCatchUp(WsRouteContext& context, SidebarRefreshThrottle& sidebar);

    void onReady(const QJsonObject& event);

private:
    WsRouteContext& m_context;
    SidebarRefreshThrottle& m_sidebar;
    bool m_firstReadySeen = false;
    qint64 m_lastCatchUpMicros = 0;
};
