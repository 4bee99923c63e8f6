#pragma once

#include "platform/permissions/runtime_permissions.h"

#include <QDBusConnection>

/// The permissions as a Linux desktop has them: nothing prompts and nothing is denied for
/// one program. Notifications are granted when a notification service
/// (org.freedesktop.Notifications) is on the session bus; the camera and the microphone
/// are granted when Qt sees at least one such device, and denied otherwise. A request only
/// lets the next status check look again, and there is no settings page to open.
class DesktopRuntimePermissions final : public RuntimePermissions {
public:
    explicit DesktopRuntimePermissions(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<PermissionStatus> status(RuntimePermission permission) override;
    QCoro::Task<> request(QList<RuntimePermission> permissions) override;
    QCoro::Task<> openAppSettings() override;

private:
    QCoro::Task<bool> notificationServicePresent();

    QDBusConnection m_bus;
};
