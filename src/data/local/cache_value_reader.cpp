/*
 * Reads loosely typed QVariant values by the kind they hold, not by what QVariant could convert
 * them to. The map readers treat an absent key and null alike and throw on a wrong kind, while the
 * flag and time readers answer false or no value instead. Time text passes from parseTsMillis to
 * parseIsoMillis, which checks each field and then applies the zone. Calls share nothing but one
 * compiled pattern, so their order does not matter.
 */
#include "data/local/cache_value_reader.h"

#include "data/local/invalid_data_exception.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// A kind without its own phrase appears under its Qt type name, so an int where a text was
// expected ends in "not int".
QString kindName(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QString)
        return QStringLiteral("a text");
    if (value.metaType().id() == QMetaType::Bool)
        return QStringLiteral("a boolean");
    if (value.metaType().id() == QMetaType::QVariantList)
        return QStringLiteral("a list");
    if (value.metaType().id() == QMetaType::QVariantMap)
        return QStringLiteral("a map");
    return QLatin1String(value.metaType().name());
}

// Being noreturn lets readInt end with this call and no return value. The message carries the key
// and the kind, not the value itself.
[[noreturn]] void wrongKind(const QString& key, const QString& expected, const QVariant& value)
{
    throw InvalidDataException(
        QStringLiteral("\"%1\" must be %2 or null, not %3").arg(key, expected, kindName(value)));
}

} // namespace

bool CacheValueReader::isNull(const QVariant& value)
{
    // A valid variant holding an empty QString is not null here, so readText returns it as a text.
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

bool CacheValueReader::isInteger(const QVariant& value)
{
    // Bool has no case, so readInt refuses true instead of reading it as 1.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool CacheValueReader::isReal(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

std::optional<qint64> CacheValueReader::readInt(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || isNull(*it))
        return std::nullopt;
    const QVariant& value = *it;
    if (isInteger(value)) {
        // An unsigned value above 2^63 - 1 would wrap to a negative qint64, so it is refused
        // before the conversion.
        if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong) {
            const qulonglong u = value.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint64>::max()))
                throw InvalidDataException(QStringLiteral("\"%1\" is out of the 64-bit integer range").arg(key));
        }
        return value.toLongLong();
    }
    if (isReal(value)) {
        // 2.9 gives 2 and -2.9 gives -2. NaN and the infinities fail isfinite; -2^63 itself still
        // fits, hence the uneven bounds.
        const double d = std::trunc(value.toDouble());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            throw InvalidDataException(QStringLiteral("\"%1\" is out of the 64-bit integer range").arg(key));
        return qint64(d);
    }
    wrongKind(key, QStringLiteral("a number"), value);
}

std::optional<QString> CacheValueReader::readText(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || isNull(*it))
        return std::nullopt;
    if (it->metaType().id() != QMetaType::QString)
        wrongKind(key, QStringLiteral("a text"), *it);
    return it->toString();
}

// The number 2 and the text "1" both give false here, while readDbBool takes both for true.
bool CacheValueReader::messageBool(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (isInteger(value))
        return value.toLongLong() == 1;
    if (isReal(value))
        return value.toDouble() == 1.0;
    return false;
}

bool CacheValueReader::readDbBool(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (isInteger(value))
        return value.toLongLong() != 0;
    if (isReal(value))
        return value.toDouble() != 0.0;
    if (value.metaType().id() == QMetaType::QString) {
        const QString lower = value.toString().toLower();
        return lower == QLatin1String("1") || lower == QLatin1String("true") || lower == QLatin1String("yes");
    }
    return false;
}

std::optional<qint64> CacheValueReader::parseTsMillis(const QVariant& value)
{
    if (isNull(value))
        return std::nullopt;
    if (isInteger(value)) {
        if (value.metaType().id() == QMetaType::ULongLong && value.toULongLong() > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        // The integer counts as milliseconds already; nothing is scaled up from seconds.
        return value.toLongLong();
    }
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional<qint64>(dt.toMSecsSinceEpoch()) : std::nullopt;
    }
    if (value.metaType().id() == QMetaType::QString) {
        QString text = value.toString();
        if (text.isEmpty())
            return std::nullopt;
        // Just the first space is replaced, so "2024-01-02 03:04:05 Z" keeps its second one and
        // fails the pattern.
        if (!text.contains(QLatin1Char('T'))) {
            const qsizetype space = text.indexOf(QLatin1Char(' '));
            if (space >= 0)
                text[space] = QLatin1Char('T');
        }
        return parseIsoMillis(text);
    }
    return std::nullopt;
}

std::optional<qint64> CacheValueReader::parseIsoMillis(const QString& text)
{
    // The zone sits inside the optional time group, so "2024-01-02Z" does not match; a fraction
    // likewise needs seconds before it.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})"                         // date
        "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?" // time
        "(Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));                  // zone
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    // The pattern checks digits, not the calendar: 2024-02-30 matches it and is turned down here.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Two digits can reach 99, so the ranges are checked here; 24:00 and a leap second's 60 give
    // none.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Only whole milliseconds are kept; dropping the finer digits of a non-negative
    // fraction rounds toward negative infinity.
    const int millis = m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(hour, minute, second);

    const QString zone = m.captured(8);
    qint64 seconds;
    if (zone.isEmpty()) {
        // A bare date also lands here, as local midnight, so the result depends on the machine's
        // time zone.
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        seconds = local.toSecsSinceEpoch();
    } else {
        qint64 offset = 0;
        if (zone != QLatin1String("Z")) {
            const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
            const QString digits = zone.mid(1).remove(QLatin1Char(':'));
            const int offsetHours = digits.left(2).toInt();
            const int offsetMinutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
            if (offsetHours > 23 || offsetMinutes > 59)
                return std::nullopt;
            // "+05:30" gives 19800 seconds, which is subtracted below because that clock runs
            // ahead of UTC: 12:00 there is 06:30 UTC. "-02" has no minutes and gives -7200.
            offset = sign * (offsetHours * 3600 + offsetMinutes * 60);
        }
        seconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - offset;
    }
    // The millis are added before 1970 too: 1969-12-31T23:59:59.9999Z has seconds -1 and millis
    // 999, giving -1.
    return seconds * 1000 + millis;
}
