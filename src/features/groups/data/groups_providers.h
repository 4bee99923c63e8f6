#pragma once

#include "core/providers/provider_container.h"
#include "features/groups/data/groups_api.h"

/// The group endpoints over the shared HTTP client. The signed-in user's groups repository
/// is their session scope's (groupsRepositoryProvider, services/session/session_providers.h).
extern const Provider<GroupsApi> groupsApiProvider;
