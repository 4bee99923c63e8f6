#include "services/sync/offline_sync_providers.h"

const Provider<OfflineSyncService> offlineSyncServiceProvider("offlineSyncServiceProvider", [](Ref& ref) {
    auto service = std::make_shared<OfflineSyncService>(ref.container());
    ref.onDispose([s = service.get()] { s->dispose(); });
    return service;
});
