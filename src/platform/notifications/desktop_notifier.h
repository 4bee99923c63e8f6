#pragma once

#include "platform/notifications/desktop_notification.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

// The desktop's notification pop-ups. Title and body are plain text: an implementation
// makes sure the desktop shows them as they are.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Set up once at start with the program's name, which every notification then
    /// carries. The shortcut policy belongs to desktops that need a start-menu shortcut
    /// and is not used here. Throws std::runtime_error when the desktop cannot be reached.
    virtual void setUp(const QString& appName, const QString& shortcutPolicy) = 0;

    /// Shows the notification; fails when the desktop does not take it.
    virtual QCoro::Task<> show(DesktopNotification notification) = 0;

    /// Takes back from the desktop every notification shown with this payload; one the
    /// desktop already closed, or never shown, is nothing to do. Its click no longer
    /// reaches `activated`. Fails when the desktop cannot be asked.
    virtual QCoro::Task<> close(QString payload) = 0;

signals:
    /// The user clicked a notification shown by this notifier; carries its payload.
    void activated(const QString& payload);
};
