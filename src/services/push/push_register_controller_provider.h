#pragma once

#include "core/providers/provider_container.h"
#include "services/push/push_register_controller.h"

#include <QCoro/QCoroTask>

/// Follows the session (sessionWatchProvider) and the token once started.
extern const Provider<PushRegisterController> pushRegisterControllerProvider;

/// Start-up of push handling, once after the first frame: sets up the local notifications,
/// then starts the registration controller. A failure is logged.
QCoro::Task<> bootstrapPush(ProviderContainer& container);
