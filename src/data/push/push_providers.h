#pragma once

#include "core/providers/provider_container.h"
#include "data/push/push_handler.h"
#include "data/push/push_register_service.h"
#include "platform/notifications/local_notifications.h"
#include "platform/notifications/push_token_source.h"

/// The one local-notification component (on the desktop: one that sets up and never
/// shows; see NullLocalNotifications).
extern const Provider<LocalNotifications> localNotificationsProvider;

/// The device's push token (on the desktop: never one).
extern const Provider<PushTokenSource> pushTokenStreamProvider;

extern const Provider<PushHandler> pushHandlerProvider;
extern const Provider<PushRegisterService> pushRegisterServiceProvider;

// The registration controller and the push start-up follow the session:
// services/push/push_register_controller_provider.h.
