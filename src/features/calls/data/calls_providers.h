#pragma once

#include "core/providers/provider_container.h"
#include "features/calls/data/calls_api.h"
#include "features/calls/data/call_signaling.h"
#include "features/calls/data/ice_config_api.h"

#include <QList>
#include <QString>

/// The calls API over the session's HTTP client; rebuilt with each session. The signed-in
/// user's calls repository, history and engine are in services/session/session_providers.h.
extern const Provider<CallsApi> callsApiProvider;

/// The signalling transport of calls over the sessionless HTTP client (the hang-up at the
/// session's close must still leave); rebuilt with it.
extern const Provider<CallSignaling> callSignalingProvider;

/// The ICE server list of calls over the session's HTTP client; rebuilt with each session.
extern const Provider<IceConfigApi> iceConfigApiProvider;
