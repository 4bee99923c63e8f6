#pragma once

#include "features/groups/domain/group_permissions.h"

#include <QString>
#include <QStringList>

#include <optional>

/// What the user has chosen so far in the create-group wizard.
struct CreateGroupDraft {
    QString title;
    /// The chosen members' user names, in the order of choice.
    QStringList memberNames;
    /// Members may send messages; everything else off; approval count 0.
    GroupPermissions permissions;

    CreateGroupDraft copyWith(std::optional<QString> title = std::nullopt,
                              std::optional<QStringList> memberNames = std::nullopt,
                              std::optional<GroupPermissions> permissions = std::nullopt) const
    {
        CreateGroupDraft next = *this;
        if (title)
            next.title = *title;
        if (memberNames)
            next.memberNames = *memberNames;
        if (permissions)
            next.permissions = *permissions;
        return next;
    }

    friend bool operator==(const CreateGroupDraft&, const CreateGroupDraft&) = default;
};
