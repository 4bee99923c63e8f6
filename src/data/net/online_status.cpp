/*
 * Copies the monitor's belief at construction, then passes on each change that differs from the
 * copy it holds.
 */
#include "data/net/online_status.h"

OnlineStatus::OnlineStatus(NetworkMonitor* monitor, QObject* parent)
    : QObject(parent)
    , m_online(monitor->isOnline())
{
    connect(monitor, &NetworkMonitor::statusChange, this, [this](bool online) {
        if (online == m_online)
            return;
        m_online = online;
        emit onlineChanged(online);
    });
}
