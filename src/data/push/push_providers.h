#pragma once

#include "core/providers/provider_container.h"
#include "data/push/push_handler.h"
#include "data/push/push_register_controller.h"
#include "data/push/push_register_service.h"
#include "platform/local_notifications.h"
#include "platform/push_token_source.h"

#include <QCoro/QCoroTask>

/// The one local-notification component (on the desktop: one that sets up and never
/// shows; see NullLocalNotifications).
extern const Provider<LocalNotifications> localNotificationsProvider;

/// The device's push token (on the desktop: never one).
extern const Provider<PushTokenSource> pushTokenStreamProvider;

extern const Provider<PushHandler> pushHandlerProvider;
extern const Provider<PushRegisterService> pushRegisterServiceProvider;
/// Follows the session (sessionWatchProvider) and the token once started.
extern const Provider<PushRegisterController> pushRegisterControllerProvider;

/// Start-up of push handling, once after the first frame: sets up the local notifications,
/// then starts the registration controller. A failure is logged.
QCoro::Task<> bootstrapPush(ProviderContainer& container);
