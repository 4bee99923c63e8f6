/*
 * Checks relativeDayTimeText, which shortens a time to a clock time, Ontem, a weekday or a day and
 * month, depending on how many calendar dates lie between it and now. Both times are table
 * columns, so the system clock plays no part. The rows sit on the edges between those forms and
 * around the two Lisbon clock changes, where elapsed hours and calendar days disagree.
 */
#include "shared/dates/relative_day_time.h"
#include "support/harness/test_main.h"

#include <QTest>
#include <QTimeZone>

// The time of a list row, counted by calendar date: across midnight and across the
// daylight-saving changes, where a day lasts 23 or 25 hours.
class TestRelativeDayTime : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QTimeZone lisbon("Europe/Lisbon");
        // Builds a Lisbon wall-clock time, so the rows can be read as local dates and the zone
        // rules supply the offset.
        const auto at = [&lisbon](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), lisbon); };

        // 2026-06-15 is a Monday.
        QTest::newRow("today: hours and minutes") << at(2026, 6, 15, 9, 5) << at(2026, 6, 15, 14, 0) << "09:05";
        QTest::newRow("today at midnight") << at(2026, 6, 15, 0, 0) << at(2026, 6, 15, 23, 59) << "00:00";
        QTest::newRow("a minute before midnight is yesterday") << at(2026, 6, 14, 23, 59) << at(2026, 6, 15, 0, 1)
                                                               << "Ontem";
        QTest::newRow("two days: weekday") << at(2026, 6, 13, 12, 0) << at(2026, 6, 15, 8, 0) << QString::fromUtf8("sáb.");
        QTest::newRow("six days: weekday") << at(2026, 6, 9, 12, 0) << at(2026, 6, 15, 8, 0) << "ter.";
        // Just over six days of time pass, but the dates are seven apart. From seven days on, the
        // weekday would be the same as today's and could mislead, so the date is shown.
        QTest::newRow("seven days: day and month") << at(2026, 6, 8, 23, 0) << at(2026, 6, 15, 0, 30) << "08/06";
        // A time ahead of now is not an error: 16 June is a Tuesday.
        QTest::newRow("tomorrow (server ahead): weekday") << at(2026, 6, 16, 8, 0) << at(2026, 6, 15, 23, 0) << "ter.";
        QTest::newRow("Sunday") << at(2026, 6, 14, 8, 0) << at(2026, 6, 17, 8, 0) << "dom.";
        QTest::newRow("across a year") << at(2025, 12, 31, 22, 0) << at(2026, 1, 1, 0, 5) << "Ontem";
        QTest::newRow("March 5th") << at(2026, 3, 5, 9, 0) << at(2026, 6, 15, 8, 0) << "05/03";

        // Lisbon moves to summer time on 29 March 2026 (that day has 23 hours) and back on
        // 25 October 2026 (25 hours).
        QTest::newRow("spring: under 24 hours, still yesterday") << at(2026, 3, 28, 23, 30) << at(2026, 3, 29, 0, 10)
                                                                << "Ontem";
        // From 00:30 to 00:10 is 20 minutes short of seven full days, yet the dates differ by
        // seven, so the weekday form no longer applies.
        QTest::newRow("spring: a week by the calendar, less by the clock")
            << at(2026, 3, 22, 0, 30) << at(2026, 3, 29, 0, 10) << "22/03";
        QTest::newRow("spring: today after the change") << at(2026, 3, 29, 0, 30) << at(2026, 3, 29, 23, 50) << "00:30";
        // With the repeated hour, 24 hours and 40 minutes pass within the same date.
        QTest::newRow("autumn: the long day is one day") << at(2026, 10, 25, 0, 10) << at(2026, 10, 25, 23, 50) << "00:10";
        // The wall clocks differ by 47 hours, and the repeated hour makes it 48 real ones.
        // Dividing the elapsed time by 24 would give two days and a weekday instead of Ontem.
        QTest::newRow("autumn: 47 hours by the clock, one day by the calendar") << at(2026, 10, 24, 0, 10) << at(2026, 10, 25, 23, 10)
                                                      << "Ontem";
        // Little more than five days pass, but the dates 20 and 26 October are six apart, the last
        // distance that still gives a weekday.
        QTest::newRow("autumn: six days by the calendar, more by the clock")
            << at(2026, 10, 20, 23, 50) << at(2026, 10, 26, 0, 5) << "ter.";
        // 00:30 UTC on 16 June is 01:30 in Lisbon summer time, one date after the message's 15
        // June.
        QTest::newRow("now in another zone counts in the message's zone")
            << at(2026, 6, 15, 23, 30) << QDateTime(QDate(2026, 6, 16), QTime(0, 30), QTimeZone::utc()) << "Ontem";
        QTest::newRow("invalid time is empty") << QDateTime() << at(2026, 6, 15, 8, 0) << "";
    }

    void text()
    {
        QFETCH(QDateTime, when);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(relativeDayTimeText(when, now), expected);
    }
};

KOVA_TEST_APPLESS_MAIN(TestRelativeDayTime)
#include "tst_relative_day_time.moc"
