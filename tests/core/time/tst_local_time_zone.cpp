#include "core/time/local_time_zone.h"
#include "support/harness/test_main.h"

#include <QScopeGuard>
#include <QTest>

// Times turned local through the zone read once stand for the same instants, days and
// clock times as the C library's local time, the far past and future included.
class TestLocalTimeZone : public QObject {
    Q_OBJECT
private slots:
    void agreesWithTheLocalTime_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::newRow("epoch") << qint64(0);
        QTest::newRow("a message of 2023") << qint64(1'700'000'000'123LL);
        QTest::newRow("northern summer") << qint64(1'720'000'000'000LL);
        QTest::newRow("before the epoch") << qint64(-86'400'000LL * 365);
        QTest::newRow("before 1900") << qint64(-3'000'000'000'000LL);
        QTest::newRow("after 2200") << qint64(8'000'000'000'000LL);
        QTest::newRow("the latest a message keeps") << qint64(8'640'000'000'000'000LL);
    }
    void agreesWithTheLocalTime()
    {
        QFETCH(qint64, msecs);
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        const QDateTime mine = LocalTimeZone::fromMSecsSinceEpoch(msecs);
        QVERIFY(mine.isValid());
        QCOMPARE(mine.toMSecsSinceEpoch(), msecs);
        QCOMPARE(mine, local);
        QCOMPARE(mine.date(), local.date());
        QCOMPARE(mine.time(), local.time());
        QCOMPARE(LocalTimeZone::dateOf(msecs), local.date());
        QVERIFY(mine.timeSpec() != Qt::UTC);
    }

    // A change of the system's zone while the program runs shows once the thread's copy
    // is a minute old, and not before (the steady time is passed in, nothing waits).
    void followsAChangeOfTheSystemZone()
    {
        const QByteArray before = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        const auto restore = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", before);
            else
                qunsetenv("TZ");
            LocalTimeZone::zoneAsOf(LocalTimeZone::steadyNowMs() + 3 * LocalTimeZone::kMaxAge.count());
        });
        const qint64 msecs = 1'700'000'000'123LL;
        // A minute past any copy this thread holds already.
        const qint64 start = LocalTimeZone::steadyNowMs() + LocalTimeZone::kMaxAge.count();

        qputenv("TZ", "America/Sao_Paulo");
        QCOMPARE(LocalTimeZone::zoneAsOf(start).id(), QByteArray("America/Sao_Paulo"));
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(msecs, LocalTimeZone::zoneAsOf(start)).time(), QTime(19, 13, 20, 123));

        qputenv("TZ", "Asia/Tokyo");
        const qint64 almost = start + LocalTimeZone::kMaxAge.count() - 1;
        QCOMPARE(LocalTimeZone::zoneAsOf(almost).id(), QByteArray("America/Sao_Paulo"));

        const qint64 aMinuteOn = start + LocalTimeZone::kMaxAge.count();
        QCOMPARE(LocalTimeZone::zoneAsOf(aMinuteOn).id(), QByteArray("Asia/Tokyo"));
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        const QDateTime mine = QDateTime::fromMSecsSinceEpoch(msecs, LocalTimeZone::zoneAsOf(aMinuteOn));
        QCOMPARE(mine.date(), QDate(2023, 11, 15));
        QCOMPARE(mine.time(), local.time());
        QCOMPARE(mine.date(), local.date());
    }
};

KOVA_TEST_GUILESS_MAIN(TestLocalTimeZone)
#include "tst_local_time_zone.moc"
