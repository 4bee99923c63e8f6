/*
 * Reads loosely typed JSON values leniently, reporting unusable input as absent or false instead
 * of throwing. integer() converts numbers directly and sends other values through text() and
 * parseDecimal(), so the string "42" gives 42 while true, read as "true", gives nothing.
 */
#include "core/json/json_read.h"

#include "core/text/ecma_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace JsonRead {

namespace {

// Qt keeps numbers written without a fraction (and whole reals) as 64-bit integers;
// toVariant() tells the two representations apart.
bool isWholeNumber(const QJsonValue& v)
{
    return v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
}

} // namespace

QJsonValue firstPresent(const QJsonObject& json, std::initializer_list<QLatin1StringView> keys)
{
    // The order of the keys is their priority: the first one present wins.
    for (QLatin1StringView key : keys) {
        const QJsonValue v = json.value(key);
        if (isPresent(v))
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

std::optional<QString> text(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (isWholeNumber(v))
            return QString::number(v.toInteger());
        // The shortest digits that read back as the same double, so 0.1 stays "0.1".
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

QString textOrEmpty(const QJsonValue& v)
{
    return text(v).value_or(QString());
}

std::optional<qint64> parseDecimal(QStringView s)
{
    const QString t = EcmaText::trim(s);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    // Accumulate as a negative number so that the most negative 64-bit value fits.
    qint64 acc = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, as signed overflow is undefined. At -922337203685477580 a
        // digit 8 still fits and gives exactly the minimum; a digit 9 raises the bound to
        // -922337203685477579 and is refused.
        if (acc < (min + digit) / 10)
            return std::nullopt;
        acc = acc * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is
        // out of range.
        if (acc == min)
            return std::nullopt;
        return -acc;
    }
    return acc;
}

std::optional<qint64> integer(const QJsonValue& v)
{
    if (!isPresent(v))
        return std::nullopt;
    if (v.isDouble()) {
        if (isWholeNumber(v))
            return v.toInteger();
        // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
        const double d = std::trunc(v.toDouble());
        if (std::isnan(d))
            return std::nullopt;
        // As a double this limit is 2 to the power 63, one above the largest qint64. Values from
        // there on are clamped, since casting them would be undefined.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    const std::optional<QString> t = text(v);
    return t ? parseDecimal(*t) : std::nullopt;
}

bool strictBool(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    // Just the number 1 counts as true; 2 and the string "true" do not, unlike in lenientBool().
    if (v.isDouble())
        return v.toDouble() == 1.0;
    return false;
}

bool lenientBool(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0.0;
    if (v.isString()) {
        // Case is ignored but spaces are not trimmed, so "YES" is true and " yes" is false.
        const QString t = EcmaText::toLowerCase(v.toString());
        return t == u"1" || t == u"true" || t == u"yes";
    }
    return false;
}

} // namespace JsonRead
