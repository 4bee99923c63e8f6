#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Readers of the values of a push's data, which arrive as numbers or texts.
namespace PushData {

/// An integer as it is; another number truncated; a non-empty text trimmed and read as a
/// decimal integer; anything else (or a text that is not one) nothing.
std::optional<qint64> inteiro(const QVariant& value);

/// The value's text when it is present and not empty.
std::optional<QString> texto(const QVariant& value);

/// A time in epoch milliseconds: an integer above 0 is milliseconds from 10,000,000,000
/// up and seconds below; 0 or less is nothing; any other value is read through its text
/// (trimmed): an integer text by the same rule, an ISO-8601 date-time as its instant.
std::optional<qint64> tsEmMillis(const QVariant& value);

/// The keys of the data, for log lines: "[a, b]".
QString chaves(const QVariantMap& data);

} // namespace PushData
