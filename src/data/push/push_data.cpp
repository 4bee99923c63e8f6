/*
 * Reads loosely typed push values into integers, texts and times. Values may come as numbers or as
 * text, so the readers look at the variant's type or its text form and give nothing for what they
 * cannot read, leaving defaults and fallbacks to the callers.
 */
#include "data/push/push_data.h"

#include "core/json/json_read.h"
#include "core/text/ecma_text.h"
#include "core/time/iso_date_time.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace PushData {

namespace {

bool isInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

std::optional<qint64> millisOfInteger(qint64 n)
{
    if (n <= 0)
        return std::nullopt;
    // From 10000000000 up the number is taken as milliseconds, below it as seconds: 1700000000
    // becomes 1700000000000. The bound also keeps the product far from overflow.
    if (n >= 10000000000LL)
        return n;
    return n * 1000;
}

} // namespace

std::optional<qint64> inteiro(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (isInteger(value))
        return value.toLongLong();
    if (isReal(value)) {
        const double d = std::trunc(value.toDouble());
        // The upper constant rounds to 2^63 as a double, one past the largest qint64, hence >=;
        // converting a value out of range would be undefined.
        if (std::isnan(d) || d >= 9223372036854775807.0 || d <= -9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.isEmpty())
            return std::nullopt;
        return JsonRead::parseDecimal(EcmaText::trim(text));
    }
    return std::nullopt;
}

std::optional<QString> texto(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString text = value.toString();
    // Empty counts as missing, so a caller's value_or() moves on to its next choice.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<qint64> tsEmMillis(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (isInteger(value))
        return millisOfInteger(value.toLongLong());
    const QString text = EcmaText::trim(value.toString());
    if (text.isEmpty())
        return std::nullopt;
    // Numbers come first: text that parses as one is not tried as a date, and "0" gives nothing.
    if (const std::optional<qint64> n = JsonRead::parseDecimal(text))
        return millisOfInteger(*n);
    const std::optional<QDateTime> time = parseIsoDateTime(text);
    if (!time || !time->isValid())
        return std::nullopt;
    return time->toMSecsSinceEpoch();
}

QString chaves(const QVariantMap& data)
{
    // The keys come out sorted and without their values, as in "[chat, ts]".
    return QLatin1Char('[') + QStringList(data.keys()).join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace PushData
