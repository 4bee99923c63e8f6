/*
 * Joins the connectivity source, the monitor and the status for views into a chain of providers,
 * each watching the one before it.
 */
#include "data/net/providers.h"

#include "data/net/connectivity_network_monitor.h"
#include "platform/connectivity/connectivity_source_provider.h"

const Provider<NetworkMonitor> networkMonitorProvider("networkMonitorProvider", [](Ref& ref) {
    auto monitor = std::make_shared<ConnectivityNetworkMonitor>(ref.watch(connectivitySourceProvider));
    // The callback's plain pointer does not keep the monitor alive.
    ref.onDispose([m = monitor.get()] { m->dispose(); });
    return monitor;
});

const Provider<OnlineStatus> isOnlineProvider("isOnlineProvider", [](Ref& ref) {
    auto monitor = ref.watch(networkMonitorProvider);
    return std::make_shared<OnlineStatus>(monitor.get());
});
