#include "features/chat/domain/message_reaction.h"

#include "core/json/json_read.h"

#include <QHashFunctions>

MessageReaction MessageReaction::fromJson(const QJsonObject& json)
{
    MessageReaction r;
    r.emoji = JsonRead::textOrEmpty(json.value(QLatin1StringView("emoji")));
    const QJsonValue count = json.value(QLatin1StringView("count"));
    if (count.isDouble() && count.toVariant().typeId() == QMetaType::LongLong)
        r.count = count.toInteger();
    else
        r.count = JsonRead::parseDecimal(JsonRead::textOrEmpty(count)).value_or(0);
    return r;
}

OrderedJsonMembers MessageReaction::toJson() const
{
    return {{QStringLiteral("emoji"), emoji}, {QStringLiteral("count"), count}};
}

size_t qHash(const MessageReaction& r, size_t seed)
{
    return qHashMulti(seed, r.emoji, r.count);
}
