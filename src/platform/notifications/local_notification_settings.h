#pragma once

#include "platform/notifications/local_notification.h"

#include <QList>
#include <QString>

/// A set of actions that platforms with notification categories register up front.
struct LocalNotificationCategory {
    QString id;
    QList<LocalNotificationAction> actions;
};

/// How the local-notification component is set up.
struct LocalNotificationSettings {
    QString smallIcon;
    QList<LocalNotificationCategory> categories;
};
