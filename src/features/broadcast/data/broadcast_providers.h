#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/broadcast/data/broadcast_api.h"
#include "features/broadcast/data/broadcast_repository.h"

#include <QList>

/// The broadcast endpoints over the session's HTTP client.
extern const Provider<BroadcastApi> broadcastApiProvider;

/// The broadcast repository over the API.
extern const Provider<BroadcastRepository> broadcastRepositoryProvider;

/// The user's broadcast lists, read at the first watch and then kept; only an explicit
/// refresh (invalidating it) reads again. An Err text is its error state. A change of
/// session drops it, so one user's lists never show for the next.
extern const Provider<AsyncValue<QList<BroadcastList>>> broadcastListsProvider;

/// One broadcast list by id, read at its first watch and then kept for the session.
extern const ProviderFamily<AsyncValue<BroadcastList>, qint64> broadcastListDetailProvider;
