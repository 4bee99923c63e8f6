#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

/// Reads the values of server-shaped input maps (text keys, JSON-like values) the way the
/// cache's writes need them. Integer and text keys are strict: a value of another kind
/// fails the write with InvalidDataException before anything is written.
class CacheValueReader {
public:
    /// Null: an invalid variant or a null pointer (what JSON null becomes).
    static bool isNull(const QVariant& value);
    /// Whole-number kinds (not booleans, not reals).
    static bool isInteger(const QVariant& value);
    /// Reals (double, float).
    static bool isReal(const QVariant& value);

    /// The integer under `key`: absent or null gives none; a real is truncated toward zero;
    /// any other kind fails.
    static std::optional<qint64> readInt(const QVariantMap& map, const QString& key);
    /// The text under `key`: absent or null gives none; any other kind fails.
    static std::optional<QString> readText(const QVariantMap& map, const QString& key);

    /// Message flags: true exactly for the number 1 (1.0 included) and the boolean true.
    static bool messageBool(const QVariant& value);
    /// Conversation flags: a boolean as it is; a number unless it is 0; a text, lower-cased
    /// and not trimmed, when it is "1", "true" or "yes"; anything else false.
    static bool readDbBool(const QVariant& value);
    /// A time of a conversation or contact in epoch milliseconds: an integer as it is, a
    /// date-time value, or a date-time text (a space taken for the "T" when there is none);
    /// anything else, or a text that does not parse, gives none.
    static std::optional<qint64> parseTsMillis(const QVariant& value);

    /// Parses an ISO-8601 date, or date and time ("T" or a space between them; seconds,
    /// fraction and zone optional, the zone being "Z" or a numeric offset). Without a zone
    /// the time is local. Gives epoch milliseconds, rounded toward negative infinity.
    static std::optional<qint64> parseIsoMillis(const QString& text);
};
