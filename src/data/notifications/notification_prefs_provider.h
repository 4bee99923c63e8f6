#pragma once

#include "core/providers/provider_container.h"
#include "data/notifications/notification_prefs_notifier.h"

/// The notification settings, read from the settings store at the first read and kept for
/// the life of the container.
extern const Provider<NotificationPrefsNotifier> notificationPrefsProvider;
