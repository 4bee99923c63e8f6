#pragma once

#include "platform/power/screen_wake_lock.h"

#include <QDBusConnection>

#include <optional>

/// The display wake lock over D-Bus: org.freedesktop.ScreenSaver's Inhibit, with the desktop
/// portal's Inhibit (idle) as the fallback where the first is missing.
class FreedesktopScreenWakeLock final : public ScreenWakeLock {
public:
    explicit FreedesktopScreenWakeLock(QDBusConnection bus = QDBusConnection::sessionBus(),
                                       QString applicationName = QStringLiteral("Kova Messenger"));

    QCoro::Task<> setHeld(bool held, QString reason) override;

private:
    QCoro::Task<> acquire(QString reason);
    QCoro::Task<> release();

    QDBusConnection m_bus;
    QString m_applicationName;
    /// What holds the lock: a ScreenSaver cookie or a portal request handle.
    std::optional<uint> m_cookie;
    std::optional<QString> m_portalHandle;
    bool m_busy = false;
};
