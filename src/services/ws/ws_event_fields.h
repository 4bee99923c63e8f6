#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

/// How the event router reads the events of the live connection. Every family handler
/// reads its fields through these, so an event's fields read the same everywhere.
namespace WsEventFields {

/// The name of an event: its "event" value, else its "type" value, as text.
QString eventName(const QJsonObject& event);
/// The event's "data" object, else the event itself.
QJsonObject payloadOf(const QJsonObject& event);
/// The text form of a value: a text as it is, a whole number without a fraction, a
/// boolean as "true"/"false", an array or object as compact JSON; "" when absent or null.
QString textOf(const QJsonValue& value);
/// The integer under `key`: a number (truncated) or a decimal text; absent otherwise.
std::optional<qint64> readInt(const QJsonObject& payload, const QString& key);
/// The text form of the value under `key`; "" when absent or null.
QString readText(const QJsonObject& payload, const QString& key);
/// The preview text of a message event: "preview", else "message", else "text" (the first
/// key present).
QString previewOf(const QJsonObject& payload);
/// User names match whatever their letter case.
bool sameUser(const QString& a, const QString& b);

} // namespace WsEventFields
