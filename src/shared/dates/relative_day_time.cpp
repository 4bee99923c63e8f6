/*
 * Picks a short time text from the number of calendar days between two dates; the overload taking
 * a moment first reduces it to a date and then calls the other.
 */
#include "shared/dates/relative_day_time.h"

#include <QTimeZone>

#include <array>

QString relativeDayTimeText(const QDateTime& when, const QDate& today)
{
    if (!when.isValid() || !today.isValid())
        return {};
    const qint64 days = when.date().daysTo(today);
    if (days == 0)
        return when.time().toString(QStringLiteral("HH:mm"));
    if (days == 1)
        return QStringLiteral("Ontem");
    if (days >= 7)
        return when.date().toString(QStringLiteral("dd/MM"));
    // The pt_BR abbreviations, fixed here so that the text does not follow the locale data
    // of the machine.
    static const std::array<QString, 7> weekdays{QStringLiteral("seg."), QStringLiteral("ter."),
                                                 QStringLiteral("qua."), QStringLiteral("qui."),
                                                 QStringLiteral("sex."), QStringLiteral("sáb."),
                                                 QStringLiteral("dom.")};
    // dayOfWeek() runs from 1 (Monday) to 7 (Sunday), hence the minus one; the validity check
    // above rules out 0.
    return weekdays[size_t(when.date().dayOfWeek() - 1)];
}

QString relativeDayTimeText(const QDateTime& when, const QDateTime& now)
{
    if (!when.isValid() || !now.isValid())
        return {};
    // At 01:00 UTC on the 11th it is still the 10th at UTC-3, so a `when` on the 10th there counts
    // as today.
    return relativeDayTimeText(when, now.toTimeZone(when.timeZone()).date());
}
