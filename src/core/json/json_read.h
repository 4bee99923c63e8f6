#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>

// Readers for values of the server's JSON. The server is loose about types (numbers arrive
// as texts, flags as 0/1, "true" or booleans), so each model states which reader it uses.
namespace JsonRead {

/// True when the value is neither missing nor null.
inline bool isPresent(const QJsonValue& v) { return !v.isUndefined() && !v.isNull(); }

/// The first of the keys whose value is present; an undefined value when none is.
QJsonValue firstPresent(const QJsonObject& json, std::initializer_list<QLatin1StringView> keys);

/// The text form of a value: a text as it is, a whole number in decimal, a real number in
/// its shortest round-trip form, "true"/"false", an array or object as compact JSON.
/// Missing and null give nothing.
std::optional<QString> text(const QJsonValue& v);

/// text(), with the empty text for a missing or null value.
QString textOrEmpty(const QJsonValue& v);

/// A decimal integer: optional surrounding white space, an optional sign, ASCII digits.
/// Anything else, or a value outside 64 bits, gives nothing.
std::optional<qint64> parseDecimal(QStringView s);

/// Integer reading: missing or null gives nothing; a whole number as it is; a real number
/// truncated toward zero (saturating at the 64-bit limits); anything else through its text
/// form parsed as a decimal integer (nothing when that fails).
std::optional<qint64> integer(const QJsonValue& v);

/// Strict flag: true only for the boolean true or the number 1.
bool strictBool(const QJsonValue& v);

/// Lenient flag: a boolean as it is; a number is true when not 0; a text is true when,
/// lower-cased (not trimmed), it is "1", "true" or "yes"; anything else is false.
bool lenientBool(const QJsonValue& v);

} // namespace JsonRead
