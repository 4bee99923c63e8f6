#pragma once

#include <QString>

// One desktop notification of a new message.
struct DesktopNotification {
    QString title;
    QString body;
    /// Shown without a sound.
    bool silent = false;
    /// Handed back by DesktopNotifier::activated when the user clicks the notification.
    QString payload;
};
