#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/calls/data/calls_api.h"
#include "features/calls/data/calls_repository.h"
#include "features/calls/data/call_signaling.h"
#include "features/calls/data/ice_config_api.h"

#include <QList>
#include <QString>

/// The calls API over the shared HTTP client; rebuilt with it.
extern const Provider<CallsApi> callsApiProvider;

/// The calls repository; each build starts with no recording flags.
extern const Provider<CallsRepository> callsRepositoryProvider;

/// The call history by contact user name (the empty name: every call), loaded when the first
/// screen leases it. A value stays while leased, until invalidated or until the session
/// changes; an Err text is its error state. The last lease's end disposes it.
extern const LeasedProviderFamily<AsyncValue<QList<CallHistoryEntry>>, QString> callHistoryProvider;

/// The signalling transport of calls over the shared HTTP client; rebuilt with it.
extern const Provider<CallSignaling> callSignalingProvider;

/// The ICE server list of calls over the shared HTTP client; rebuilt with it.
extern const Provider<IceConfigApi> iceConfigApiProvider;
