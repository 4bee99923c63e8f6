/*
 * Checks the session bus and keeps the program's name for notifications.
 */
#include "platform/desktop_notifier.h"

#include <QDBusError>

#include <stdexcept>

DesktopNotifier::DesktopNotifier(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

void DesktopNotifier::setUp(const QString& appName, const QString& shortcutPolicy)
{
    Q_UNUSED(shortcutPolicy);
    if (!m_bus.isConnected())
        throw std::runtime_error(("no session bus: " + m_bus.lastError().message()).toStdString());
    // Stored only after the bus check, so a failed call leaves the earlier name.
    m_appName = appName;
}
