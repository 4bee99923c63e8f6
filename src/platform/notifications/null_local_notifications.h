#pragma once

#include "platform/notifications/local_notifications.h"

/// The desktop has no local notifications with actions: setting up succeeds and does
/// nothing, showing and cancelling fail with LocalNotificationsUnavailable (the callers
/// log it), and no response ever arrives.
class NullLocalNotifications final : public LocalNotifications {
public:
    QCoro::Task<bool> initialize(LocalNotificationSettings settings, ResponseHandler onResponse) override;
    QCoro::Task<> show(LocalNotification notification) override;
    QCoro::Task<> cancel(int id) override;
};
