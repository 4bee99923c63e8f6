#pragma once

#include "platform/permissions/runtime_permissions.h"

#include <QHash>
#include <QList>

#include <stdexcept>

// Runtime permissions with scripted statuses; records every check, request and opening of
// the settings. A granted request can be scripted (`grantOnRequest`), a request can fail, and
// a permission can have nothing that changes it from here (`manualChanges`).
class FakeRuntimePermissions final : public RuntimePermissions {
public:
    QCoro::Task<PermissionStatus> status(RuntimePermission permission) override
    {
        checks.append(permission);
        co_return statuses.value(permission, PermissionStatus::denied);
    }
    QCoro::Task<> request(QList<RuntimePermission> permissions) override
    {
        requests.append(permissions);
        if (failRequests)
            throw std::runtime_error("request refused");
        if (grantOnRequest)
            for (RuntimePermission permission : permissions)
                statuses.insert(permission, PermissionStatus::granted);
        co_return;
    }
    QCoro::Task<> openAppSettings() override
    {
        ++settingsOpened;
        co_return;
    }

    QString howToChange(RuntimePermission permission, PermissionStatus) const override
    {
        return manualChanges.value(permission);
    }

    QHash<RuntimePermission, PermissionStatus> statuses;
    /// A system without a prompt or a settings page for these: what each row says instead.
    QHash<RuntimePermission, QString> manualChanges;
    QList<RuntimePermission> checks;
    QList<QList<RuntimePermission>> requests;
    int settingsOpened = 0;
    bool grantOnRequest = false;
    bool failRequests = false;
};
