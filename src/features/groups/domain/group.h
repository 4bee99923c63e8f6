#pragma once

#include "features/groups/domain/group_permissions.h"
#include "features/groups/domain/member.h"
#include "features/groups/domain/member_role.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

/// A group as "/api/group_info.php" describes it; its id is the group conversation's id.
struct Group {
    qint64 id = 0;
    QString title;
    /// The creator's user name.
    QString createdBy;
    GroupPermissions permissions;
    std::optional<QString> inviteToken;
    QList<Member> members;
    /// The signed-in user's role.
    MemberRole myRole = MemberRole::Member;

    /// Reads a group reply: the group is its "group" object (or the reply itself); the
    /// members come from the reply's own "members" when present, else the group's. "id"
    /// must be a JSON number and "invite_token" a JSON string (when present), else
    /// JsonTypeError; without a "permissions" object the default permissions apply.
    static Group fromJson(const QJsonObject& reply);
};
