/*
 * Reduces loosely typed JSON values to text and integers for the event handlers. The functions
 * keep no state and build on textOf(), which readInt() also uses to parse values that are not
 * numbers. Missing values come back as an empty string or an absent optional.
 */
#include "services/ws/ws_event_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace WsEventFields {

QString eventName(const QJsonObject& event)
{
    // The presence of the key decides: an "event" holding null gives an empty name, and "type" is
    // not consulted.
    const QJsonValue name = event.contains(QLatin1String("event")) ? event.value(QLatin1String("event"))
                                                                   : event.value(QLatin1String("type"));
    return textOf(name);
}

QJsonObject payloadOf(const QJsonObject& event)
{
    const QJsonValue data = event.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : event;
}

QString textOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return QString();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers go through qint64 because the default double format would print 1234567 as
        // "1.23457e+06". The bound stays below 2^53, up to which a double holds whole numbers
        // exactly.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

std::optional<qint64> readInt(const QJsonObject& payload, const QString& key)
{
    const QJsonValue value = payload.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The bound keeps the cast inside the qint64 range, beyond which its result is undefined.
        // A value of -3.9 becomes -3.
        if (!std::isfinite(number) || std::abs(number) > 9.0e18)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    bool ok = false;
    // "42" gives 42, while "4.5", an empty text and a boolean's "true" fail to parse and count as
    // absent.
    const qint64 parsed = textOf(value).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

QString readText(const QJsonObject& payload, const QString& key)
{
    return textOf(payload.value(key));
}

QString previewOf(const QJsonObject& payload)
{
    for (const char* key : {"preview", "message", "text"}) {
        const QJsonValue value = payload.value(QLatin1String(key));
        // A null value is passed over, but an empty string counts as found and ends the search.
        if (!value.isUndefined() && !value.isNull())
            return textOf(value);
    }
    return QString();
}

bool sameUser(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

} // namespace WsEventFields
