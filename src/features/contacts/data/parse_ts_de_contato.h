#pragma once

#include <QDateTime>
#include <QJsonValue>

#include <optional>

/// The time of a contact's last message, in local time, read leniently:
/// - a whole number above 0: epoch seconds up to 9,999,999,999, epoch milliseconds above;
/// - a non-empty text: ISO-8601, a blank between date and time accepted, local time
///   unless it carries "Z" or an offset;
/// - anything else (0 or less, a fraction, an unparsable text, another kind): nothing.
std::optional<QDateTime> parseTsDeContato(const QJsonValue& value);
