/*
 * Builds a Group from the server's reply, accepting the group's fields either nested or at the top
 * level. Loose readers fill the texts, while the strict ones for the id and the token throw on a
 * wrong kind.
 */
#include "features/groups/domain/group.h"

#include "core/json/json_read.h"
#include "core/json/json_strict.h"

#include <QJsonArray>

Group Group::fromJson(const QJsonObject& reply)
{
    const QJsonValue nested = reply.value(QStringLiteral("group"));
    const QJsonObject source = nested.isObject() ? nested.toObject() : reply;

    Group g;
    g.id = JsonStrict::integer(source, QStringLiteral("id")).value_or(0);
    g.title = JsonRead::textOrEmpty(source.value(QStringLiteral("title")));
    g.createdBy = JsonRead::textOrEmpty(source.value(QStringLiteral("created_by")));
    const QJsonValue permissions = source.value(QStringLiteral("permissions"));
    // A missing object keeps the defaults, where members may send messages; an empty object goes
    // through `fromJson`, which turns that flag off.
    g.permissions = permissions.isObject() ? GroupPermissions::fromJson(permissions.toObject()) : GroupPermissions();
    g.inviteToken = JsonStrict::text(source, QStringLiteral("invite_token"));
    const QJsonValue topMembers = reply.value(QStringLiteral("members"));
    const QJsonValue members = JsonRead::isPresent(topMembers) ? topMembers : source.value(QStringLiteral("members"));
    // Anything but an array leaves the list empty, and entries that are not objects are skipped,
    // so one odd entry does not lose the group.
    if (members.isArray())
        for (const QJsonValue& item : members.toArray())
            if (item.isObject())
                g.members.append(Member::fromJson(item.toObject()));
    g.myRole = parseMemberRole(source.value(QStringLiteral("my_role")));
    return g;
}
