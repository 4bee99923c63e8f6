#pragma once

#include "core/providers/provider_container.h"
#include "services/sync/offline_sync_service.h"
#include "services/sync/sign_in_sync.h"

/// The one offline sync service; disposed with the provider.
extern const Provider<OfflineSyncService> offlineSyncServiceProvider;

/// The full sync after each sign-in, with the stored sync window (months of 30 days).
/// Start-up reads it and calls `start` after the first frame.
extern const Provider<SignInSync> signInSyncProvider;

