/*
 * Supplies the Qt source not held: unless hold() comes first, listen() or check() loads the
 * backend.
 */
#include "platform/connectivity/connectivity_source_provider.h"

#include "platform/connectivity/qt_connectivity_source.h"

const Provider<ConnectivitySource> connectivitySourceProvider(
    "connectivitySourceProvider", [](Ref&) { return std::make_shared<QtConnectivitySource>(); });
