#pragma once

#include "core/providers/provider_container.h"
#include "data/net/network_monitor.h"
#include "data/net/online_status.h"

/// The application's network monitor, over the platform's connectivity notifications;
/// disposed with the provider.
extern const Provider<NetworkMonitor> networkMonitorProvider;

/// Online or not, for views: the current belief, then every change. Rebuilt with the monitor.
extern const Provider<OnlineStatus> isOnlineProvider;
