/*
 * Reads an ISO-8601 text in a single pass of a Cursor, without going back, and then computes the
 * instant from the numbers found. Date and time are built by adding months, days and milliseconds
 * to a valid start, which is how fields out of range carry over. A zone offset is subtracted to
 * give UTC; without a zone the fields are taken as local time. Any character left over rejects the
 * whole text.
 */
#include "core/time/iso_date_time.h"


namespace {

class Cursor {
public:
    explicit Cursor(QStringView s)
        : m_s(s)
    {
    }
    bool atEnd() const { return m_i >= m_s.size(); }
    // At the end this gives a null QChar, which equals none of the separators, so callers can
    // compare without testing for the end.
    QChar peek() const { return atEnd() ? QChar() : m_s[m_i]; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_i;
        return true;
    }
    bool isDigitAt(qsizetype offset) const
    {
        const qsizetype j = m_i + offset;
        return j < m_s.size() && m_s[j] >= u'0' && m_s[j] <= u'9';
    }
    /// Exactly n digits; false (consuming nothing) when fewer are there.
    bool digits(int n, qint64& out)
    {
        // All n digits are checked before the first is consumed, and out is untouched on failure.
        // The optional minutes and seconds depend on both.
        for (int k = 0; k < n; ++k)
            if (!isDigitAt(k))
                return false;
        out = 0;
        for (int k = 0; k < n; ++k)
            out = out * 10 + (m_s[m_i++].unicode() - u'0');
        return true;
    }
    qsizetype digitRun() const
    {
        qsizetype n = 0;
        while (isDigitAt(n))
            ++n;
        return n;
    }

private:
    QStringView m_s;
    qsizetype m_i = 0;
};

} // namespace

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    Cursor c(text);
    int sign = 1;
    if (c.take(u'-'))
        sign = -1;
    else
        c.take(u'+');

    // A year of 4 to 6 digits; with the compact form (no dashes) the month and day take
    // the last four digits of the run.
    const qsizetype run = c.digitRun();
    qint64 year = 0, month = 0, day = 0;
    // The length of the run tells the forms apart: "20240131" has 8 digits, so the year takes 8 -
    // 4 = 4 of them.
    if (run >= 8 && run <= 10) {
        if (!c.digits(int(run - 4), year) || !c.digits(2, month) || !c.digits(2, day))
            return std::nullopt;
    } else if (run >= 4 && run <= 6) {
        // Cannot fail, since digitRun has just counted these digits.
        c.digits(int(run), year);
        if (!c.take(u'-') || !c.digits(2, month) || !c.take(u'-') || !c.digits(2, day))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    year *= sign;

    qint64 hour = 0, minute = 0, second = 0, millis = 0;
    bool hasZone = false;
    qint64 offsetMinutes = 0;
    const QChar sep = c.peek();
    if (sep == u'T' || sep == u't' || sep == u' ') {
        c.take(sep);
        if (!c.digits(2, hour))
            return std::nullopt;
        // A colon promises minutes: "T10" and "T1030" are accepted, "T10:" is not. Seconds follow
        // the same rule.
        const bool minuteColon = c.peek() == u':';
        if (minuteColon)
            c.take(u':');
        if (c.digits(2, minute)) {
            const bool secondColon = c.peek() == u':';
            if (secondColon)
                c.take(u':');
            if (c.digits(2, second)) {
                if (c.peek() == u'.' || c.peek() == u',') {
                    c.take(c.peek());
                    const qsizetype n = c.digitRun();
                    if (n == 0)
                        return std::nullopt;
                    qint64 frac = 0;
                    // At most three digits count, and short fractions are scaled up: ".5" reads 5
                    // and becomes 500.
                    c.digits(int(qMin<qsizetype>(n, 3)), frac);
                    for (qsizetype k = n; k < 3; ++k)
                        frac *= 10;
                    millis = frac;
                    qint64 ignored = 0;
                    // Digits past the third are consumed without being used, or the zone would not
                    // be found after them.
                    if (n > 3)
                        for (qsizetype k = 3; k < n; ++k)
                            c.digits(1, ignored);
                }
            } else if (secondColon) {
                return std::nullopt;
            }
        } else if (minuteColon) {
            return std::nullopt;
        }
        // Zone
        c.take(u' ');
        if (c.take(u'Z') || c.take(u'z')) {
            hasZone = true;
        } else if (c.peek() == u'+' || c.peek() == u'-') {
            const int zoneSign = c.peek() == u'-' ? -1 : 1;
            c.take(c.peek());
            qint64 zh = 0, zm = 0;
            if (!c.digits(2, zh))
                return std::nullopt;
            const bool colon = c.take(u':');
            // Without a colon the minutes may be missing and zm stays 0, so "+02" is 120 minutes.
            if (!c.digits(2, zm) && colon)
                return std::nullopt;
            hasZone = true;
            offsetMinutes = zoneSign * (zh * 60 + zm);
        }
    }
    if (!c.atEnd())
        return std::nullopt;

    // Starting from 1 January keeps addMonths from clamping the day to a shorter month. 31 April
    // is 1 April plus 30 days, so 1 May. Year 0 gives nothing, because QDate has no such year.
    const QDate date = QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    const qint64 msOfDay = ((hour * 60 + minute) * 60 + second) * 1000 + millis;
    if (hasZone) {
        const QDateTime midnight(date, QTime(0, 0), Qt::UTC);
        // 10:00+02:00 is 36,000,000 ms less 7,200,000 ms, so 08:00 UTC.
        return midnight.addMSecs(msOfDay - offsetMinutes * 60 * 1000);
    }
    // Within one day the wall-clock time is set directly. Adding milliseconds to local midnight
    // would count elapsed time and land an hour off after a daylight saving change.
    if (msOfDay < 24 * 3600 * 1000)
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msOfDay)), Qt::LocalTime);
    // Reached for hours such as 25, which QTime cannot hold; the excess runs into the next day.
    const QDateTime midnight(date, QTime(0, 0), Qt::LocalTime);
    return midnight.addMSecs(msOfDay);
}
