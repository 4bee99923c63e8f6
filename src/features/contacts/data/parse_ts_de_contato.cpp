#include "features/contacts/data/parse_ts_de_contato.h"

#include "core/time/iso_date_time.h"

#include <QVariant>

#include <cmath>

std::optional<QDateTime> parseTsDeContato(const QJsonValue& value)
{
    if (value.isDouble()) {
        // Only whole numbers count; Qt keeps them as 64-bit integers.
        if (value.toVariant().typeId() != QMetaType::LongLong)
            return std::nullopt;
        const qint64 n = value.toInteger();
        if (n <= 0)
            return std::nullopt;
        const bool seconds = n <= 9999999999LL;
        if (!seconds && n > 8640000000000000LL) // beyond what a date-time can hold
            return std::nullopt;
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(seconds ? n * 1000 : n).toLocalTime();
        return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
    }
    if (value.isString()) {
        QString text = value.toString();
        if (text.isEmpty())
            return std::nullopt;
        if (!text.contains(u'T')) {
            const qsizetype blank = text.indexOf(u' ');
            if (blank >= 0)
                text[blank] = u'T';
        }
        const std::optional<QDateTime> parsed = parseIsoDateTime(text);
        if (!parsed || !parsed->isValid())
            return std::nullopt;
        return parsed->toLocalTime();
    }
    return std::nullopt;
}
