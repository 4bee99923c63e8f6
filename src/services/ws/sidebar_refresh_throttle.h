#pragma once

#include "core/time/clock.h"

#include <QObject>

#include <memory>

class WsRouteContext;

/// Refreshes the open session scope's sidebar at most once per second: a request when the
/// last refresh is a second old or more refreshes at once; one within the second schedules a single trailing
/// refresh for when the second has passed, which then counts as the last one.
class SidebarRefreshThrottle : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSpacingMicros = 1000000;

    explicit SidebarRefreshThrottle(WsRouteContext& context, QObject* parent = nullptr);

    void request();
    /// Drops a scheduled trailing refresh.
    void stop();

private:
    WsRouteContext& m_context;
    qint64 m_lastRefreshMicros = 0;
    std::unique_ptr<ClockTimer> m_timer;
};
