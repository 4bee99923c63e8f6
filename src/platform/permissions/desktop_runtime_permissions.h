#pragma once

#include "platform/permissions/runtime_permissions.h"

#include <QDBusConnection>

/// The permissions as a Linux desktop has them: nothing prompts and nothing is denied for
/// one program. Notifications are granted when a notification service
/// (org.freedesktop.Notifications) is on the session bus; the camera and the microphone
/// are granted when Qt sees at least one such device, and denied otherwise. Nothing can be
/// asked for and there is no settings page to open: `howToChange` says what the user can do.
class DesktopRuntimePermissions final : public RuntimePermissions {
public:
    explicit DesktopRuntimePermissions(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<PermissionStatus> status(RuntimePermission permission) override;
    QCoro::Task<> request(QList<RuntimePermission> permissions) override;
    QCoro::Task<> openAppSettings() override;
    QString howToChange(RuntimePermission permission, PermissionStatus status) const override;

private:
    QCoro::Task<bool> notificationServicePresent();

    QDBusConnection m_bus;
};
