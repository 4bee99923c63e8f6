#pragma once

#include "data/net/network_monitor.h"

#include <QObject>

// Whether the device is online, for views (the offline banner): the monitor's current
// belief first, then each change.
class OnlineStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
public:
    explicit OnlineStatus(NetworkMonitor* monitor, QObject* parent = nullptr);

    bool online() const { return m_online; }

signals:
    void onlineChanged(bool online);

private:
    bool m_online = true;
};
