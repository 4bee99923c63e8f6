#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// The rules by which a profile reply becomes a Profile. `base` is the server's base address
// as configured; one trailing "/" is dropped before a path is appended.
namespace ProfileRules {

/// The base address without one trailing "/".
QString baseWithoutSlash(const QString& base);


/// The absolute address of a "profile_cover" value: none for an absent or blank value; an
/// http(s) address as it is; a path under "uploads/" on the server; anything else a file
/// of "<base>/uploads/profile_covers/".
std::optional<QString> absoluteCover(const QJsonValue& value, const QString& base);

/// A flag: a boolean as it is; a number when not 0; a text when it is "1" or, lower-cased,
/// "true" (not trimmed); anything else false.
bool parseBool(const QJsonValue& value);

/// A time: a non-empty text without "T" has its first blank read as "T", then ISO-8601
/// (local time without a zone); anything else, or unreadable text, none.
std::optional<QDateTime> parseTs(const QJsonValue& value);

} // namespace ProfileRules

namespace ProfileRules {

/// A bot account: the user name starts with "qb", digits and "_" (case-sensitive).
bool isBotAccount(const QString& username);

} // namespace ProfileRules
