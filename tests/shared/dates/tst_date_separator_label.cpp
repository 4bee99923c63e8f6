/*
 * Checks the day label that DateSeparatorLabel builds from a date, a given today and a language
 * code, first through the static textFor and then through a live label object. Qt Test runs text
 * once for each row of text_data, so the QFETCH names must match the column names there. The rows
 * carry their own today, which keeps the results independent of the machine's clock.
 */
#include "shared/dates/date_separator_label.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>

class TestDateSeparatorLabel : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const QDate today(2026, 6, 15);
        QTest::newRow("today, late") << QDateTime(today, QTime(23, 59)) << today << "pt" << "Hoje";
        QTest::newRow("today, midnight") << QDateTime(today, QTime(0, 0)) << today << "pt" << "Hoje";
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 6, 14), QTime(0, 1)) << today << "pt" << "Ontem";
        QTest::newRow("two days ago") << QDateTime(QDate(2026, 6, 13), QTime(12, 0)) << today << "pt" << "13 de junho";
        QTest::newRow("tomorrow is a date") << QDateTime(QDate(2026, 6, 16), QTime(8, 0)) << today << "pt"
                                            << "16 de junho";
        QTest::newRow("fifth of March") << QDateTime(QDate(2026, 3, 5), QTime(9, 0)) << today << "pt" << QString::fromUtf8("5 de março");
        QTest::newRow("earlier year") << QDateTime(QDate(2024, 3, 5), QTime(9, 0)) << today << "pt"
                                      << QString::fromUtf8("5 de março de 2024");
        // The years differ, yet the distance of one day wins over the form with a year.
        QTest::newRow("yesterday across a year") << QDateTime(QDate(2025, 12, 31), QTime(22, 0)) << QDate(2026, 1, 1)
                                                 << "pt" << "Ontem";
        // The language code changes the month name, while the joining word stays Portuguese.
        QTest::newRow("English months keep de") << QDateTime(QDate(2026, 3, 5), QTime(9, 0)) << today << "en"
                                                << "5 de March";
        QTest::newRow("invalid date is empty") << QDateTime() << today << "pt" << "";
    }

    void text()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDate, today);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(DateSeparatorLabel::textFor(date, today, language), expected);
    }

    void followsItsDate()
    {
        DateSeparatorLabel label;
        label.setLanguageCode(QStringLiteral("pt"));
        QSignalSpy changes(&label, &DateSeparatorLabel::textChanged);
        // Today comes from a function, set before the first date so that 14 June reads as
        // yesterday on whatever day the test runs. No date is set yet, so this call must not
        // change the text.
        label.setToday([] { return QDate(2026, 6, 15); });
        label.setDate(QDateTime(QDate(2026, 6, 14), QTime(10, 0)));
        QCOMPARE(label.text(), QStringLiteral("Ontem"));
        label.setDate(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        QCOMPARE(label.text(), QStringLiteral("Hoje"));
        // One signal for each setDate; a signal from setToday would make it three.
        QCOMPARE(changes.count(), 2);
    }
};

KOVA_TEST_APPLESS_MAIN(TestDateSeparatorLabel)
#include "tst_date_separator_label.moc"
