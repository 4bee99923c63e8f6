#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// HTTP dates ("Date" header and friends), in the three forms HTTP/1.1 allows:
//   Sun, 06 Nov 1994 08:49:37 GMT     (the usual one)
//   Sunday, 06-Nov-94 08:49:37 GMT    (obsolete, two-digit year)
//   Sun Nov  6 08:49:37 1994          (C asctime)

/// Microseconds since the Unix epoch, or nothing when the text is not an HTTP date.
/// A two-digit year more than 50 years after `referenceYear` (default: this year) is
/// read as the most recent past year with those digits.
std::optional<qint64> parseHttpDate(QByteArrayView text, std::optional<int> referenceYear = std::nullopt);

/// The usual form of an instant (whole seconds, GMT).
QByteArray formatHttpDate(qint64 msecsSinceEpoch);
