#pragma once

#include <QList>
#include <QString>

#include <optional>

/// A button of a notification.
struct LocalNotificationAction {
    QString id;
    QString title;
    /// The button asks for a typed answer.
    bool textInput = false;
    /// Typed answers may be suggested by the system.
    bool allowGeneratedReplies = false;
    /// The button brings the application to the foreground.
    bool showsUserInterface = false;
    /// The button closes the notification.
    bool cancelsNotification = true;
};

/// A notification to show.
struct LocalNotification {
    int id = 0;
    QString title;
    QString body;
    /// Handed back with the response.
    QString payload;
    QString channelId;
    std::optional<QString> tag;
    std::optional<QString> category;
    QList<LocalNotificationAction> actions;
};
