/*
 * Checks how a clock learns its distance from a server: it sets the server's time against the
 * middle of the round trip, and each accepted sample replaces the one before. The first tests hand
 * the clock chosen microsecond values, and give the HTTP date parser and formatter fixed input.
 * The later ones send requests to a fake server through the API client, then read the offset the
 * replies left in the container's clock. Time there comes from a fake clock advanced by hand, so a
 * delayed request must reach the server before the clock is moved.
 */
#include "core/time/http_date.h"
#include "core/time/server_clock.h"
#include "support/platform/fake_clock.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// One second in microseconds, the unit of the offset and of the send and receive times.
constexpr qint64 kSecond = 1000000;

// Built in UTC so that expected values do not depend on the machine's zone; Qt counts
// milliseconds, hence the factor of 1000.
qint64 micros(int year, int month, int day, int h, int m, int s)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s), Qt::UTC).toMSecsSinceEpoch() * 1000;
}

// The body does not matter to these tests: the clock learns from the reply's Date header.
FakeResponse ok(const FakeRequest&, FakeServerState&)
{
    return FakeResponse::json(QJsonObject{{"success", true}});
}

} // namespace

class TestServerClock : public QObject {
    Q_OBJECT

private slots:
    // With no sample yet the offset is zero, so the server's time equals that of the injected
    // clock, and `agora` gives it as a local QDateTime.
    void startsAtLocalTime()
    {
        auto clock = std::make_shared<FakeClock>();
        ServerClock server(clock);
        QCOMPARE(server.offset(), 0us);
        QCOMPARE(server.serverNowMicros(), clock->nowMicros());
        QCOMPARE(server.agora().toMSecsSinceEpoch(), clock->nowMs());
        QCOMPARE(server.agora().timeSpec(), Qt::LocalTime);
    }

    // Round trips from 0 to 5 s, both included, are accepted; one microsecond more is refused, and
    // so is a reply timed before its request.
    void learnsFromOneExchange_data()
    {
        QTest::addColumn<qint64>("roundTrip");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("instant") << qint64(0) << true;
        QTest::newRow("200 ms") << qint64(200000) << true;
        QTest::newRow("exactly 5 s") << 5 * kSecond << true;
        QTest::newRow("5 s and 1 us") << 5 * kSecond + 1 << false;
        QTest::newRow("negative") << qint64(-1) << false;
    }
    void learnsFromOneExchange()
    {
        QFETCH(qint64, roundTrip);
        QFETCH(bool, accepted);
        auto clock = std::make_shared<FakeClock>();
        ServerClock server(clock);
        const qint64 sent = clock->nowMicros();
        const qint64 serverTime = sent + 120 * kSecond;
        // The receive time is an argument, so the fake clock need not move to make a round trip.
        QCOMPARE(server.aprender(serverTime, sent, sent + roundTrip), accepted);
        // For the 200 ms row the midpoint is 100 ms after the send, so the offset is 120 s - 0.1 s
        // = 119,900,000 us. A refused sample leaves the initial zero.
        const qint64 expected = accepted ? serverTime - (sent + roundTrip / 2) : 0;
        QCOMPARE(server.offset().count(), expected);
        QCOMPARE(server.serverNowMicros(), clock->nowMicros() + expected);
    }

    // The round trip is halved as an integer: 3 / 2 = 1, and 1000 - 1 = 999.
    void midpointDropsTheOddMicrosecond()
    {
        ServerClock server(std::make_shared<FakeClock>());
        QVERIFY(server.aprender(1000, 0, 3)); // midpoint 1, not 1.5
        QCOMPARE(server.offset(), 999us);
    }

    void eachSampleReplacesTheLast()
    {
        ServerClock server(std::make_shared<FakeClock>());
        QVERIFY(server.aprender(10 * kSecond, 0, 0));
        QVERIFY(server.aprender(-3600 * kSecond, 0, 0)); // no averaging, no limit on the jump
        QCOMPARE(server.offset().count(), -3600 * kSecond);
        // A 6 s round trip is over the limit, so the offset stays an hour behind.
        QVERIFY(!server.aprender(0, 0, 6 * kSecond));
        QCOMPARE(server.offset().count(), -3600 * kSecond);
    }

    // Zero can mark a refused text because no row expects the epoch itself. The whole text must
    // match one form: only spaces around it are forgiven, not a second date or another zone name.
    void parsesHttpDates_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("expected"); // 0: not a date
        const qint64 nov6 = micros(1994, 11, 6, 8, 49, 37);
        QTest::newRow("rfc 1123") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << nov6;
        QTest::newRow("rfc 1123, spaces around") << QByteArray("  Sun, 06 Nov 1994 08:49:37 GMT ") << nov6;
        QTest::newRow("rfc 850") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << nov6;
        QTest::newRow("rfc 850, recent year") << QByteArray("Monday, 14-Dec-26 13:00:00 GMT") << micros(2026, 12, 14, 13, 0, 0);
        QTest::newRow("asctime") << QByteArray("Sun Nov  6 08:49:37 1994") << nov6;
        QTest::newRow("asctime, two-digit day") << QByteArray("Wed Nov 16 08:49:37 1994") << micros(1994, 11, 16, 8, 49, 37);
        QTest::newRow("leap day") << QByteArray("Thu, 29 Feb 2024 23:59:59 GMT") << micros(2024, 2, 29, 23, 59, 59);
        QTest::newRow("empty") << QByteArray("") << qint64(0);
        QTest::newRow("garbage") << QByteArray("yesterday") << qint64(0);
        QTest::newRow("not GMT") << QByteArray("Sun, 06 Nov 1994 08:49:37 UTC") << qint64(0);
        QTest::newRow("numeric zone") << QByteArray("Sun, 06 Nov 1994 08:49:37 +0000") << qint64(0);
        QTest::newRow("long day name in 1123") << QByteArray("Sunday, 06 Nov 1994 08:49:37 GMT") << qint64(0);
        QTest::newRow("bad month") << QByteArray("Sun, 06 Foo 1994 08:49:37 GMT") << qint64(0);
        QTest::newRow("no such day") << QByteArray("Fri, 30 Feb 2024 10:00:00 GMT") << qint64(0);
        QTest::newRow("hour 24") << QByteArray("Sun, 06 Nov 1994 24:00:00 GMT") << qint64(0);
        QTest::newRow("one-digit day in 1123") << QByteArray("Sun, 6 Nov 1994 08:49:37 GMT") << qint64(0);
        QTest::newRow("trailing text") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT x") << qint64(0);
        QTest::newRow("two dates") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT, Sun, 06 Nov 1994 08:49:37 GMT") << qint64(0);
    }
    void parsesHttpDates()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, expected);
        // The second argument is the year that two-digit years are read against, fixed here so
        // that the rows do not depend on today's date.
        const std::optional<qint64> parsed = parseHttpDate(text, 2026);
        // A refused text gives an empty optional. Where a date was expected, `value_or(-1)` turns
        // that into a failed comparison, since no row expects -1.
        if (expected == 0)
            QVERIFY(!parsed);
        else
            QCOMPARE(parsed.value_or(-1), expected);
    }

    // A two-digit year is first taken in the century of 2026 and moved back 100 years if that is
    // more than 50 years ahead: 74 gives 2074 (48 ahead) and stays, while 77 would be 2077 (51
    // ahead) and becomes 1977.
    void twoDigitYearsFollowTheFiftyYearRule()
    {
        QCOMPARE(parseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT", 2026), micros(1994, 11, 6, 8, 49, 37));
        QCOMPARE(parseHttpDate("Tuesday, 06-Nov-74 08:49:37 GMT", 2026), micros(2074, 11, 6, 8, 49, 37));
        QCOMPARE(parseHttpDate("Sunday, 06-Nov-77 08:49:37 GMT", 2026), micros(1977, 11, 6, 8, 49, 37));
    }

    void formatsTheUsualForm()
    {
        // The header holds whole seconds, so the 999 ms are cut off, not rounded up, and the way
        // back gives the instant without them.
        const qint64 ms = micros(1994, 11, 6, 8, 49, 37) / 1000 + 999;
        QCOMPARE(formatHttpDate(ms), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
        QCOMPARE(parseHttpDate(formatHttpDate(ms)), (ms - 999) * 1000);
    }

    // Against the server, through the shared client's chain.

    void skewedServerIsLearnedFromOneReply()
    {
        ServerTestRig rig;
        auto& serverClock = *rig.container->read(serverClockProvider);
        rig.server->handle("/api/x.php", ok);
        rig.server->setClockOffset(2min);
        rig.server->injectFault("/api/x.php", {.delay = 200ms});

        const qint64 sent = rig.clock->nowMicros();
        auto task = rig.api().get("/api/x.php");
        // The request must be at the server before time moves; otherwise the 200 ms would pass
        // before the send and not count as its delay.
        QTRY_COMPARE(rig.server->requests().size(), 1);
        rig.clock->advance(200ms);
        QCOMPARE(awaitTask(std::move(task)).statusCode, 200);

        // The server stamped its reply 200 ms after the send, two minutes ahead, in whole
        // seconds; the sample belongs to the middle of the round trip.
        const qint64 headerSeconds = (sent / 1000 + 200 + 120000) / 1000;
        // If the send fell on a whole second, the header would be exactly 120 s ahead of it (the
        // 200 ms are truncated) and the offset 120 s - 0.1 s = 119.9 s.
        QCOMPARE(serverClock.offset().count(), headerSeconds * kSecond - (sent + 100000));
        // Truncating the header loses less than a second, so the learned time is within a second
        // of the true skew.
        QVERIFY(qAbs(serverClock.serverNowMicros() - rig.clock->nowMicros() - 120 * kSecond) < kSecond);
    }

    void errorRepliesCalibrateToo_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404 response") << 404;
        QTest::newRow("401 response") << 401;
        QTest::newRow("503 error") << 503;
    }
    // A 4xx status comes back as an ordinary response while a 5xx throws, yet both replies carry a
    // date that the clock must take.
    void errorRepliesCalibrateToo()
    {
        QFETCH(int, status);
        ServerTestRig rig;
        auto& serverClock = *rig.container->read(serverClockProvider);
        rig.server->setClockOffset(-10min);
        rig.server->injectFault("/api/x.php", {.status = status});
        try {
            QCOMPARE(awaitTask(rig.api().get("/api/x.php")).statusCode, status);
            // Fails the 503 row if the client returns that reply instead of throwing.
            QVERIFY(status < 500);
        } catch (const HttpError& error) {
            QCOMPARE(error.kind(), HttpErrorKind::BadResponse);
            QVERIFY(status >= 500);
        }
        QVERIFY(qAbs(serverClock.offset().count() + 600 * kSecond) <= kSecond);
    }

    void unusableDateLeavesTheOffset_data()
    {
        QTest::addColumn<bool>("omitted");
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("missing") << true << QByteArray();
        QTest::newRow("empty") << false << QByteArray("");
        QTest::newRow("unparsable") << false << QByteArray("not a date");
        QTest::newRow("wrong zone") << false << QByteArray("Sun, 06 Nov 1994 08:49:37 CET");
    }
    void unusableDateLeavesTheOffset()
    {
        QFETCH(bool, omitted);
        QFETCH(QByteArray, raw);
        ServerTestRig rig;
        auto& serverClock = *rig.container->read(serverClockProvider);
        rig.server->handle("/api/x.php", ok);
        rig.server->setClockOffset(1h);
        awaitTask(rig.api().get("/api/x.php"));
        const auto learned = serverClock.offset();
        // The header may have lost up to a second of the hour, hence 3599 s and not 3600 s.
        QVERIFY(learned > 3599s);

        // The server's clock moves back by the hour, so a second sample taken by mistake would
        // show as an offset near zero.
        rig.server->setClockOffset(0ms);
        if (omitted)
            rig.server->setDateHeader(FakeChatServer::DateHeader::Omitted);
        else
            rig.server->setRawDateHeader(raw);
        QCOMPARE(awaitTask(rig.api().get("/api/x.php")).statusCode, 200);
        QCOMPARE(serverClock.offset(), learned);
    }

    // If the two requests shared one send time, the slow reply would seem to have taken 3 s, be
    // accepted, and pull the offset to about an hour behind.
    void overlappingRequestsKeepTheirOwnSendTimes()
    {
        ServerTestRig rig;
        auto& serverClock = *rig.container->read(serverClockProvider);
        rig.server->handle("/slow", ok);
        rig.server->handle("/fast", ok);
        rig.server->setClockOffset(30s);
        rig.server->injectFault("/slow", {.delay = 6s});

        auto slow = rig.api().get("/slow");
        QTRY_COMPARE(rig.server->requests().size(), 1);
        rig.clock->advance(3s);
        awaitTask(rig.api().get("/fast")); // sent 3 s after the slow one, answered at once
        const auto learned = serverClock.offset();
        QVERIFY(qAbs(learned.count() - 30 * kSecond) <= kSecond);

        // The slow reply took 6 s from its own send time: too long to be believed.
        rig.server->setClockOffset(-1h);
        // Completes the slow request's delay: 3 s before the fast request and 3 s after it.
        rig.clock->advance(3s);
        awaitTask(std::move(slow));
        QCOMPARE(serverClock.offset(), learned);
    }
};

KOVA_TEST_GUILESS_MAIN(TestServerClock)
#include "tst_server_clock.moc"
