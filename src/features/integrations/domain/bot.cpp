/*
 * Reads one bot object and builds its display handle; a missing avatar or slug stays unset, while
 * a missing id or name becomes 0 or empty text.
 */
#include "features/integrations/domain/bot.h"

#include "core/json/json_strict.h"

Bot Bot::fromJson(const QJsonObject& json)
{
    Bot bot;
    bot.id = JsonStrict::integer(json, QStringLiteral("id")).value_or(0);
    bot.displayName = JsonStrict::text(json, QStringLiteral("display_name")).value_or(QString());
    bot.avatar = JsonStrict::text(json, QStringLiteral("avatar"));
    bot.slug = JsonStrict::text(json, QStringLiteral("slug"));
    JsonStrict::text(json, QStringLiteral("created_by_name")); // read for its kind only
    return bot;
}

QString Bot::handle() const
{
    // A bot with id 7 and no slug gives "@7".
    return QLatin1Char('@') + (slug ? *slug : QString::number(id));
}
