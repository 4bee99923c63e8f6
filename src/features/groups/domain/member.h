#pragma once

#include "features/groups/domain/member_role.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

/// A member of a group.
struct Member {
    QString userName;
    /// The server's display name trimmed, or the user name when that is empty.
    QString displayName;
    std::optional<QString> avatar;
    MemberRole role = MemberRole::Member;
    std::optional<QDateTime> joinedAt;
    /// Waiting for an admin's approval.
    bool isPending = false;

    /// Reads a member object. "avatar" must be a JSON string and "is_pending" a JSON number
    /// (when present), else JsonTypeError. "joined_at" is an ISO-8601 text (a blank between
    /// date and time accepted) or a number of epoch seconds in local time.
    static Member fromJson(const QJsonObject& json);
    /// {"user_name", "display_name", "avatar", "role", "joined_at" (ISO-8601 or null), "is_pending"}
    QJsonObject toJson() const;

    friend bool operator==(const Member&, const Member&) = default;
};

size_t qHash(const Member& member, size_t seed = 0);
