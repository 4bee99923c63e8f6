/*
 * Writes and reads a sound under the same two keys; renaming one on one side only would lose that
 * text in stored choices.
 */
#include "data/notifications/ringtone_choice.h"

#include "core/json/json_read.h"

OrderedJsonMembers RingtoneChoice::toJson() const
{
    return {{QStringLiteral("uri"), uri}, {QStringLiteral("title"), title}};
}

RingtoneChoice RingtoneChoice::fromJson(const QJsonObject& json)
{
    return RingtoneChoice{JsonRead::textOrEmpty(json.value(QLatin1String("uri"))),
                          JsonRead::textOrEmpty(json.value(QLatin1String("title")))};
}
