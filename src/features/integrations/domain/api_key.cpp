/*
 * Turns one object of the key list into an ApiKey. Fields read through JsonStrict fall back to 0
 * or empty text when they have no value, and throw when they are of the wrong kind.
 */
#include "features/integrations/domain/api_key.h"

#include "core/json/json_strict.h"
#include "data/updater/update_manifest.h"

#include <QJsonArray>

ApiKey ApiKey::fromJson(const QJsonObject& json)
{
    ApiKey key;
    key.id = JsonStrict::integer(json, QStringLiteral("id")).value_or(0);
    key.label = JsonStrict::text(json, QStringLiteral("label")).value_or(QString());
    key.keyPrefix = JsonStrict::text(json, QStringLiteral("key_prefix")).value_or(QString());
    // Scopes do not go through JsonStrict: an unexpected kind, such as a number, gives an empty
    // list and does not throw.
    key.scopes = scopesFrom(json.value(QStringLiteral("scopes")));
    // Read for their kind only.
    JsonStrict::text(json, QStringLiteral("key_lookup_id"));
    JsonStrict::integer(json, QStringLiteral("rate_limit_per_min"));
    return key;
}

QStringList ApiKey::scopesFrom(const QJsonValue& value)
{
    QStringList scopes;
    // With {"write": true, "read": true, "admin": 1} the result is "read", "write": the number 1
    // is not equal to the JSON value true.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // QJsonObject keeps its names sorted, so the scopes come in name order.
        for (const QString& name : object.keys())
            if (object.value(name) == QJsonValue(true))
                scopes << name;
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            if (!element.isNull() && !element.isUndefined())
                scopes << jsonValueText(element);
    }
    return scopes;
}
