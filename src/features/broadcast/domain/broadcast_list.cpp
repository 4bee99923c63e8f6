/*
 * Builds a BroadcastList from server JSON, skipping unusable members but letting a wrongly typed
 * number throw.
 */
#include "features/broadcast/domain/broadcast_list.h"

#include "core/json/json_read.h"
#include "core/json/json_strict.h"

#include <QJsonArray>

BroadcastList BroadcastList::fromJson(const QJsonObject& json)
{
    BroadcastList list;
    list.id = JsonStrict::integer(json, QStringLiteral("id")).value_or(0);
    list.title = JsonRead::textOrEmpty(JsonRead::firstPresent(json, {QLatin1StringView("title"), QLatin1StringView("name")}));
    const QJsonValue members = json.value(QStringLiteral("members"));
    if (members.isArray()) {
        // For example, ["a", "", 5, "b"] keeps "a" and "b".
        for (const QJsonValue& member : members.toArray())
            if (member.isString() && !member.toString().isEmpty())
                list.members << member.toString();
    }
    // Stays empty when absent, so size() can tell "not given" from 0: a count of 12 without member
    // names gives 12, and an explicit 0 gives 0.
    list.memberCount = JsonStrict::integer(json, QStringLiteral("member_count"));
    return list;
}
