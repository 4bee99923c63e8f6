#include "core/time/local_time_zone.h"
#include "support/harness/test_main.h"

#include <QScopeGuard>
#include <QTest>

namespace {

/// Gives the process its zone (TZ) back when the test ends, and has the thread read it again.
auto restoreTheZoneAfter()
{
    const QByteArray before = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    return qScopeGuard([before, hadZone] {
        if (hadZone)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        LocalTimeZone::zoneAsOf(LocalTimeZone::steadyNowMs() + 3 * LocalTimeZone::kMaxAge.count());
    });
}

/// Checks that `mine`, made for the instant `t`, is the C library's local time of it:
/// the same instant, day, clock time and offset, kept as a zoned time.
void compareWithTheLocalTime(const QDateTime& mine, qint64 t)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(t, Qt::LocalTime);
    QCOMPARE(mine.toMSecsSinceEpoch(), t);
    QCOMPARE(mine, local);
    QCOMPARE(mine.date(), local.date());
    QCOMPARE(mine.time(), local.time());
    QCOMPARE(mine.offsetFromUtc(), local.offsetFromUtc());
    QCOMPARE(mine.timeSpec(), Qt::TimeZone);
}

} // namespace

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
        // A batch that met another time first gives the same (times the spans do not serve
        // included).
        LocalTimeZone::LocalTimes batch;
        batch.fromMSecsSinceEpoch(1'700'000'000'000LL);
        const QDateTime batched = batch.fromMSecsSinceEpoch(msecs);
        QCOMPARE(batched, mine);
        QCOMPARE(batched.timeSpec(), mine.timeSpec());
        QCOMPARE(batched.offsetFromUtc(), mine.offsetFromUtc());
        QVERIFY(mine.isValid());
        QCOMPARE(mine.toMSecsSinceEpoch(), msecs);
        QCOMPARE(mine, local);
        QCOMPARE(mine.date(), local.date());
        QCOMPARE(mine.time(), local.time());
        QCOMPARE(LocalTimeZone::dateOf(msecs), local.date());
        QCOMPARE(mine.offsetFromUtc(), local.offsetFromUtc());
        QVERIFY(mine.timeSpec() != Qt::UTC);
    }

    // A change of the system's zone while the program runs shows once the thread's copy
    // is a minute old, and not before (the steady time is passed in, nothing waits).
    void followsAChangeOfTheSystemZone()
    {
        const auto restore = restoreTheZoneAfter();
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

    // Times made one after another in the same offset span follow a change of the system's
    // zone as soon as the thread reads the zone again.
    void timesFollowAChangeOfTheSystemZone()
    {
        const auto restore = restoreTheZoneAfter();
        const qint64 msecs = 1'700'000'000'123LL;
        qputenv("TZ", "America/Sao_Paulo");
        LocalTimeZone::zoneAsOf(LocalTimeZone::steadyNowMs() + 3 * LocalTimeZone::kMaxAge.count());
        LocalTimeZone::zoneAsOf(LocalTimeZone::steadyNowMs()); // read now: kept for a minute
        QCOMPARE(LocalTimeZone::fromMSecsSinceEpoch(msecs).time(), QTime(19, 13, 20, 123));
        QCOMPARE(LocalTimeZone::fromMSecsSinceEpoch(msecs + 1000).time(), QTime(19, 13, 21, 123));
        QCOMPARE(LocalTimeZone::dateOf(msecs), QDate(2023, 11, 14));

        qputenv("TZ", "Asia/Tokyo");
        LocalTimeZone::zoneAsOf(LocalTimeZone::steadyNowMs() + 3 * LocalTimeZone::kMaxAge.count());
        LocalTimeZone::zoneAsOf(LocalTimeZone::steadyNowMs());
        const QDateTime tokyo = LocalTimeZone::fromMSecsSinceEpoch(msecs + 2000);
        QCOMPARE(tokyo.time(), QTime(7, 13, 22, 123));
        // A batch made after the change has the new zone from its first time.
        LocalTimeZone::LocalTimes batch;
        QCOMPARE(batch.fromMSecsSinceEpoch(msecs + 2000), tokyo);
        QCOMPARE(batch.fromMSecsSinceEpoch(msecs + 3000).time(), QTime(7, 13, 23, 123));
        QCOMPARE(tokyo.offsetFromUtc(), 9 * 3600);
        QCOMPARE(LocalTimeZone::dateOf(msecs), QDate(2023, 11, 15));
    }

    // The day and the time of a time come from the offset span the zone gives around it; the
    // spans are asked of the zone itself, so every time in one (the ends included) has the
    // zone's own offset, and the days, clock times and offsets agree with the C library's
    // local time on both sides of each transition, walked forwards and back (the span of the
    // last time serves the next).
    void timesFollowTheZoneAcrossItsTransitions_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<qint64>("transition"); // epoch milliseconds of a change of offset
        QTest::newRow("Berlin, into summer time") << QByteArray("Europe/Berlin") << qint64(1'679'792'400'000LL);
        QTest::newRow("Berlin, out of summer time") << QByteArray("Europe/Berlin") << qint64(1'698'541'200'000LL);
        QTest::newRow("New York, into daylight time") << QByteArray("America/New_York") << qint64(1'710'054'000'000LL);
        QTest::newRow("New York, out of daylight time") << QByteArray("America/New_York") << qint64(1'730'613'600'000LL);
        QTest::newRow("Sao Paulo, its last summer time (at midnight)") << QByteArray("America/Sao_Paulo")
                                                                          << qint64(1'541'300'400'000LL);
        QTest::newRow("Lord Howe, half an hour") << QByteArray("Australia/Lord_Howe") << qint64(1'696'087'800'000LL);
        QTest::newRow("Chatham, quarter hours") << QByteArray("Pacific/Chatham") << qint64(1'695'477'600'000LL);
        QTest::newRow("Kolkata, no transition") << QByteArray("Asia/Kolkata") << qint64(1'700'000'000'000LL);
        QTest::newRow("Berlin, far beyond the listed transitions") << QByteArray("Europe/Berlin")
                                                                    << qint64(4'109'878'800'000LL);
    }
    void timesFollowTheZoneAcrossItsTransitions()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(qint64, transition);
        const auto restore = restoreTheZoneAfter();
        qputenv("TZ", zoneId);
        // Read the zone again, and keep that copy for the rest of the test.
        LocalTimeZone::zoneAsOf(LocalTimeZone::steadyNowMs() + 3 * LocalTimeZone::kMaxAge.count());
        QCOMPARE(LocalTimeZone::zoneAsOf(LocalTimeZone::steadyNowMs()).id(), zoneId);
        const QTimeZone zone(zoneId);
        QVERIFY(zone.isValid());

        constexpr qint64 kHour = 3'600'000;
        const qint64 step = 7 * 60'000 + 13;
        QList<qint64> times;
        for (qint64 t = transition - 50 * kHour; t <= transition + 50 * kHour; t += step)
            times << t;
        for (qint64 around : {transition - 1, transition, transition + 1})
            times << around;
        QList<qint64> backwards(times.rbegin(), times.rend());
        for (const QList<qint64>& walk : {times, backwards}) {
            for (qint64 t : walk) {
                const QDateTime local = QDateTime::fromMSecsSinceEpoch(t, Qt::LocalTime);
                QCOMPARE(LocalTimeZone::dateOf(t), local.date());
                const QDateTime mine = LocalTimeZone::fromMSecsSinceEpoch(t);
                compareWithTheLocalTime(mine, t);
                if (QTest::currentTestFailed())
                    return;
                QCOMPARE(mine.toLocalTime().toString(Qt::ISODateWithMs), local.toString(Qt::ISODateWithMs));

                const LocalTimeZone::OffsetSpan span = LocalTimeZone::offsetSpanAt(zone, t);
                QVERIFY(span.contains(t));
                QCOMPARE(span.offsetSeconds, zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(t, Qt::UTC)));
                for (qint64 inside : {span.from, span.until - 1}) {
                    if (inside < transition - 400 * kHour || inside > transition + 400 * kHour)
                        continue; // an open end, or a span reaching far from this one
                    QCOMPARE(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(inside, Qt::UTC)), span.offsetSeconds);
                }
            }
        }
        // The same times made as one batch (the rows of a page), walked forwards and back:
        // one batch keeps the span of its last time, so each time on the other side of the
        // transition must still get its own offset.
        for (const QList<qint64>& walk : {times, backwards}) {
            LocalTimeZone::LocalTimes batch;
            for (qint64 t : walk) {
                const QDateTime mine = batch.fromMSecsSinceEpoch(t);
                compareWithTheLocalTime(mine, t);
                if (QTest::currentTestFailed())
                    return;
                QCOMPARE(mine, LocalTimeZone::fromMSecsSinceEpoch(t));
            }
        }
        if (zoneId != "Asia/Kolkata") {
            // The transition starts a span of its own.
            QCOMPARE(LocalTimeZone::offsetSpanAt(zone, transition).from, transition);
            QCOMPARE(LocalTimeZone::offsetSpanAt(zone, transition - 1).until, transition);
        }
    }
};

KOVA_TEST_GUILESS_MAIN(TestLocalTimeZone)
#include "tst_local_time_zone.moc"
