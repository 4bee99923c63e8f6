#pragma once

#include "core/providers/provider_container.h"

#include <QCoro/QCoroTask>

#include <functional>

/// "Sincronizar agora": a full sync over the given number of months that fails (with the
/// reason) unless it reached the server and brought every conversation up to date.
///
/// The full sync sits above the screens that ask for it, so start-up installs the real one
/// (`installSyncNow`, services/sync); until then a run fails.
struct SyncNow {
    std::function<QCoro::Task<>(int months)> run;
};

extern const Provider<SyncNow> syncNowProvider;
