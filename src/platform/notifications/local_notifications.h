#pragma once

#include "platform/notifications/local_notification.h"
#include "platform/notifications/local_notification_response.h"
#include "platform/notifications/local_notification_settings.h"

#include <QCoro/QCoroTask>

#include <functional>

/// Notifications with buttons, categories and a response callback, shown by the
/// application itself (not the desktop notifications of incoming messages).
class LocalNotifications {
public:
    using ResponseHandler = std::function<void(const LocalNotificationResponse&)>;

    virtual ~LocalNotifications() = default;

    /// Sets the component up; `onResponse` receives taps and button presses. Gives whether
    /// it is ready.
    virtual QCoro::Task<bool> initialize(LocalNotificationSettings settings, ResponseHandler onResponse) = 0;
    virtual QCoro::Task<> show(LocalNotification notification) = 0;
    virtual QCoro::Task<> cancel(int id) = 0;
};
