#pragma once

#include "core/providers/provider_container.h"
#include "services/sync/offline_sync_service.h"

/// The one offline sync service; disposed with the provider.
extern const Provider<OfflineSyncService> offlineSyncServiceProvider;
