#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/groups/data/groups_api.h"
#include "features/groups/data/groups_repository.h"

/// The group endpoints over the shared HTTP client.
extern const Provider<GroupsApi> groupsApiProvider;

/// The groups repository over the API and the cache.
extern const Provider<GroupsRepository> groupsRepositoryProvider;

/// A group by conversation id, loaded when the first screen leases it and kept while leased,
/// until invalidated (the group screens do after every change) or until the session
/// changes; an Err text is its error state. The last lease's end disposes it.
extern const LeasedProviderFamily<AsyncValue<Group>, qint64> groupProvider;
