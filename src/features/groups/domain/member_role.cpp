/*
 * Turns a JSON value into a role and back; text other than "admin" falls to the lesser role, so
 * unknown input never grants admin rights.
 */
#include "features/groups/domain/member_role.h"

#include "core/json/json_read.h"
#include "core/text/ecma_text.h"

MemberRole parseMemberRole(const QJsonValue& value)
{
    const QString text = EcmaText::toLowerCase(EcmaText::trim(JsonRead::textOrEmpty(value)));
    return text == u"admin" ? MemberRole::Admin : MemberRole::Member;
}

QString memberRoleName(MemberRole role)
{
    return role == MemberRole::Admin ? QStringLiteral("admin") : QStringLiteral("member");
}
