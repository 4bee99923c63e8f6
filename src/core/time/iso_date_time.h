#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

/// Parses an ISO-8601 date or date-time as the server writes it:
///   date       [+-]YYYY[YY] "-"? MM "-"? DD
///   time       ("T" | "t" | " ") HH (":"? MM (":"? SS ([.,] fraction)?)?)?
///   zone       " "? ("Z" | "z" | [+-] HH (":"? MM)?)
/// Without a zone the result is local time; with one it is UTC. Out-of-range fields
/// roll over (month 13 is January of the next year), and the fraction is cut to
/// milliseconds. Anything else gives nothing.
std::optional<QDateTime> parseIsoDateTime(QStringView text);
