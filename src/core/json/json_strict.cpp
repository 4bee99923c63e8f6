/*
 * Fetches one key from an object and converts it only when its JSON kind is the one required. The
 * presence test comes before the kind test, so null counts as absent and doesn't throw. A number 5
 * under a key read as text throws, and the error carries the key, the kind wanted and the kind
 * found.
 */
#include "core/json/json_strict.h"

#include "core/json/json_read.h"
#include "core/json/json_type_error.h"

namespace JsonStrict {

std::optional<QString> text(const QJsonObject& json, const QString& key)
{
    const QJsonValue v = json.value(key);
    if (!JsonRead::isPresent(v))
        return std::nullopt;
    if (!v.isString())
        throw JsonTypeError(key, QStringLiteral("a string"), v);
    return v.toString();
}

std::optional<qint64> integer(const QJsonObject& json, const QString& key)
{
    const QJsonValue v = json.value(key);
    if (!JsonRead::isPresent(v))
        return std::nullopt;
    if (!v.isDouble())
        throw JsonTypeError(key, QStringLiteral("a number"), v);
    // The value is known to be a number here, so the shared reader never falls back to parsing
    // text; 2.9 gives 2 and -2.9 gives -2.
    return JsonRead::integer(v);
}

std::optional<bool> boolean(const QJsonObject& json, const QString& key)
{
    const QJsonValue v = json.value(key);
    if (!JsonRead::isPresent(v))
        return std::nullopt;
    if (!v.isBool())
        throw JsonTypeError(key, QStringLiteral("a boolean"), v);
    return v.toBool();
}

} // namespace JsonStrict
