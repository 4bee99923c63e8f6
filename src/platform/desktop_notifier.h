#pragma once

#include <QDBusConnection>
#include <QString>

/// The desktop's notifications (org.freedesktop.Notifications on the session bus). Set up
/// once at start with the program's name, which every notification then carries.
class DesktopNotifier {
public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    /// Keeps the application name for later notifications. The shortcut policy belongs to
    /// desktops that need a start-menu shortcut and is not used here. Throws
    /// std::runtime_error when there is no session bus to reach the desktop through.
    void setUp(const QString& appName, const QString& shortcutPolicy);

    QString appName() const { return m_appName; }
    QDBusConnection bus() const { return m_bus; }

private:
    QDBusConnection m_bus;
    QString m_appName;
};
