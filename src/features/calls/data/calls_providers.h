#pragma once

#include "core/providers/provider_container.h"
#include "features/calls/data/calls_api.h"
#include "features/calls/data/call_signaling.h"
#include "features/calls/data/ice_config_api.h"

#include <QList>
#include <QString>

/// The calls API over the shared HTTP client; rebuilt with it. The signed-in user's calls
/// repository, history and engine are in services/session/session_providers.h.
extern const Provider<CallsApi> callsApiProvider;

/// The signalling transport of calls over the shared HTTP client; rebuilt with it.
extern const Provider<CallSignaling> callSignalingProvider;

/// The ICE server list of calls over the shared HTTP client; rebuilt with it.
extern const Provider<IceConfigApi> iceConfigApiProvider;
