#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

/// The runtime permissions the client asks the system about.
enum class RuntimePermission { notification, camera, microphone };

/// What the system says of one permission. Anything a system reports beyond these reads
/// as `denied`.
enum class PermissionStatus { granted, denied, restricted, permanentlyDenied };

/// The platform's runtime-permission facility.
class RuntimePermissions {
public:
    virtual ~RuntimePermissions() = default;
    /// The current status of one permission.
    virtual QCoro::Task<PermissionStatus> status(RuntimePermission permission) = 0;
    /// Asks the system for the permissions (one prompt where the system has one).
    virtual QCoro::Task<> request(QList<RuntimePermission> permissions) = 0;
    /// Opens the application's page in the system settings, where there is one.
    virtual QCoro::Task<> openAppSettings() = 0;
    /// Where this system has nothing that changes the permission from here (no prompt for
    /// one not granted, no settings page for one granted or blocked): a sentence that tells
    /// the user how to change it instead. Empty where `request` or `openAppSettings` does.
    virtual QString howToChange(RuntimePermission permission, PermissionStatus status) const
    {
        Q_UNUSED(permission);
        Q_UNUSED(status);
        return QString();
    }
};
