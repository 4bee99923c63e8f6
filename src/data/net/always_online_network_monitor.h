#pragma once

#include "data/net/network_monitor.h"

// Always online and never changes: for components built without a real monitor.
class AlwaysOnlineNetworkMonitor final : public NetworkMonitor {
    Q_OBJECT
public:
    using NetworkMonitor::NetworkMonitor;
    bool isOnline() const override { return true; }
};
