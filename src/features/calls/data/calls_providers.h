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

/// The signalling transport of calls (offers, answers, candidates, "pronto" and the poll of
/// the user's own signals) over the session's HTTP client; rebuilt with each session.
extern const Provider<CallSignaling> callSignalingProvider;

/// The ICE server list of calls over the session's HTTP client; rebuilt with each session.
extern const Provider<IceConfigApi> iceConfigApiProvider;
