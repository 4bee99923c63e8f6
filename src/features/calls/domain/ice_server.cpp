/*
 * Converts ICE servers from and to JSON; a single URL text is read as a list of one and written
 * back as an array.
 */
#include "features/calls/domain/ice_server.h"

#include "core/json/json_read.h"

#include <QJsonArray>

namespace {

// Treats an empty text as absent, so that toJson leaves the key out instead of sending an empty
// login.
std::optional<QString> nonEmptyIceText(const QJsonValue& value)
{
    const std::optional<QString> text = JsonRead::text(value);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

IceServer IceServer::fromJson(const QJsonObject& json)
{
    IceServer server;
    const QJsonValue urls = json.value(QLatin1String("urls"));
    if (urls.isArray()) {
        for (const QJsonValue& url : urls.toArray())
            if (const std::optional<QString> text = JsonRead::text(url))
                server.urls.append(*text);
    } else if (urls.isString()) {
        server.urls.append(urls.toString());
    }
    server.username = nonEmptyIceText(json.value(QLatin1String("username")));
    server.credential = nonEmptyIceText(json.value(QLatin1String("credential")));
    return server;
}

QJsonObject IceServer::toJson() const
{
    QJsonObject json{{QStringLiteral("urls"), QJsonArray::fromStringList(urls)}};
    if (username)
        json.insert(QStringLiteral("username"), *username);
    if (credential)
        json.insert(QStringLiteral("credential"), *credential);
    return json;
}

QList<IceServer> IceServer::fallback()
{
    // The values follow the order in which the struct declares its fields, so reordering those
    // fields breaks this.
    return {IceServer{{QStringLiteral("stun:stun.l.google.com:19302"), QStringLiteral("stun:stun1.l.google.com:19302")},
                      std::nullopt,
                      std::nullopt}};
}
