/*
 * Accepts the set-up while dropping its settings and handler, and refuses each show and cancel
 * with an exception.
 */
#include "platform/notifications/null_local_notifications.h"

#include "platform/notifications/local_notifications_unavailable.h"

QCoro::Task<bool> NullLocalNotifications::initialize(LocalNotificationSettings, ResponseHandler)
{
    co_return true;
}

QCoro::Task<> NullLocalNotifications::show(LocalNotification)
{
    throw LocalNotificationsUnavailable();
    // Never reached, but the keyword makes this function a coroutine, so the exception travels in
    // the task to whoever awaits it.
    co_return;
}

QCoro::Task<> NullLocalNotifications::cancel(int)
{
    throw LocalNotificationsUnavailable();
    co_return;
}
