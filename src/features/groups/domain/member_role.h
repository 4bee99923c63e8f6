#pragma once

#include <QJsonValue>
#include <QString>

/// A member's role in a group.
enum class MemberRole { Member, Admin };

/// Admin when the value's text, trimmed and lower-cased, is "admin"; member otherwise.
MemberRole parseMemberRole(const QJsonValue& value);

/// "member" or "admin".
QString memberRoleName(MemberRole role);
