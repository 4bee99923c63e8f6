/*
 * Checks WsClient from address building to disposal by running it against a fake chat server, with
 * a clock the tests move by hand and a connectivity source they drive. A test usually signs in if
 * the handshake should be accepted, builds a client, starts it, moves the clock to chosen offsets,
 * and then compares the client's state with what the server recorded. The client's captured log
 * lines serve as a second record, showing which delays, errors and dropped messages occurred.
 * Network progress comes through the event loop and is awaited with the QTRY macros, while
 * timeouts, backoff and pings depend on the hand-moved clock.
 */
#include "core/async/wake_signal.h"
#include "data/http/cookie_jar_provider.h"
#include "data/local/app_database_provider.h"
#include "data/ws/web_socket_address.h"
#include "data/ws/ws_client.h"
#include "data/ws/ws_client_provider.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "support/fake_server/fake_ws_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_connectivity_source.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;
using State = WsClient::State;

namespace {

// Keeps the client's "[ws]" log lines for the test to read (and out of the test output).
QStringList g_wsLines;
// Filled by initTestCase with the handler that was installed before, and put back by
// cleanupTestCase. In between, messages without the "[ws]" prefix are passed on to it.
QtMessageHandler g_previousHandler = nullptr;

// The prefix of the message text decides, not the logging category. A matching line is stored and
// goes no further, so a test that wants to see it must look in g_wsLines.
void captureWsLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("[ws]"))) {
        g_wsLines << message;
        return;
    }
    g_previousHandler(type, context, message);
}

// Keeps the order in which the lines were logged, so a test can compare a whole sequence of
// backoff delays and not just count them.
QStringList linesStartingWith(const QString& prefix)
{
    QStringList out;
    for (const QString& line : std::as_const(g_wsLines))
        if (line.startsWith(prefix))
            out << line;
    return out;
}

// Stands in for a slow cache read. The value is copied into the coroutine, but the gate is held as
// a bare pointer and must outlive the wait. The gate has to fire after the await has begun,
// because a signal emitted earlier is not remembered.
QCoro::Task<std::optional<qint64>> sinceAfter(WakeSignal* gate, std::optional<qint64> value)
{
    co_await qCoro(gate, &WakeSignal::fired);
    co_return value;
}

// Finishes without suspending, so a client using it can get through its connect step inside the
// call to connect().
QCoro::Task<std::optional<qint64>> sinceNow(std::optional<qint64> value)
{
    co_return value;
}

QCoro::Task<std::optional<qint64>> sinceFails()
{
    throw std::runtime_error("cache closed");
    // Not reached, but it makes the function a coroutine. The exception is therefore kept in the
    // task and thrown where the caller awaits it, as with a real asynchronous read, and not
    // straight out of the call.
    co_return std::nullopt;
}

// The cookies are handed over when the lookup is called and held back until the gate fires, so
// only the moment of the answer varies, not its content.
QCoro::Task<QList<QNetworkCookie>> cookiesAfter(WakeSignal* gate, QList<QNetworkCookie> cookies)
{
    co_await qCoro(gate, &WakeSignal::fired);
    co_return cookies;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one that has a matching _data slot row by
// row. A plain QCOMPARE on the state right after a clock step or a call means the change must
// happen inside that call. A QTRY variant means it needs the event loop first.
class TestWsClient : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    std::shared_ptr<FakeConnectivitySource> m_net;
    std::unique_ptr<WsClient> m_client;
    // Clock reading at the first connect, from which the offsets are counted. With m_t0 at 1000
    // and the clock at 4000, advanceTo(8000) moves the clock by 1000 + 8000 - 4000 = 5000 ms.
    qint64 m_t0 = 0;

    FakeChatServer& server() { return *m_rig->server; }
    FakeWsState& ws() { return m_rig->server->state().ws; }
    std::shared_ptr<PersistentCookieJar> jar() { return m_rig->container->read(cookieJarProvider); }

    // Prepares both sides: the server learns the session and the jar gets the matching cookie.
    // Without it the handshake is refused, which several tests use on purpose before signing in
    // halfway through. The account is added just once, so a repeated call is fine.
    void signIn(const QByteArray& session = "tok")
    {
        FakeAuthState& auth = server().state().auth;
        if (!auth.find("ana"))
            auth.addAccount(FakeAccount{.name = "ana", .password = "x"});
        auth.sessions.insert(session, "ana");
        QVERIFY(jar()->store({QNetworkCookie(FakeAuthState::kSessionCookie, session)}, server().baseUrl()));
    }

    // Replaces the client of the running test, so a reference from an earlier call dangles. It
    // must come before startAt(), which goes through m_client.
    WsClient& makeClient(WsClient::Options options = {})
    {
        m_client = std::make_unique<WsClient>(jar(), m_rig->clock, m_net, std::move(options));
        return *m_client;
    }

    // The time is taken before connecting so that the first handshake falls at offset 0. Tests
    // that connect a second time call connect() directly, which keeps the original zero point.
    void startAt()
    {
        m_t0 = m_rig->clock->nowMs();
        m_client->connect();
    }

    /// Moves the clock to this many ms after the first connect.
    void advanceTo(qint64 offsetMs) { m_rig->clock->advance(std::chrono::milliseconds(m_t0 + offsetMs - m_rig->clock->nowMs())); }

    // Counts attempts and not successes: handshakes that were refused, answered with a fault or
    // left hanging are listed as well.
    QList<qint64> handshakeOffsets() const
    {
        QList<qint64> out;
        for (qint64 at : m_rig->server->state().ws.handshakeTimesMs)
            out << at - m_t0;
        return out;
    }

    QList<qint64> pingOffsets() const
    {
        QList<qint64> out;
        for (qint64 at : m_rig->server->state().ws.pingTimesMs)
            out << at - m_t0;
        return out;
    }

    // Needs at least one request to /ws to have arrived, since last() may not be called on an
    // empty list. Tests first wait for a state that implies it.
    FakeRequest lastHandshake() const { return m_rig->server->requestsTo("/ws").last(); }

private slots:
    void initTestCase()
    {
        // Debug output has to be switched on here, because a message of a disabled category does
        // not reach the message handler and could not be captured.
        QLoggingCategory::setFilterRules("qt.httpserver.warning=false\nkova.debug=true");
        g_previousHandler = qInstallMessageHandler(captureWsLines);
    }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    // Runs before each test and each data row, so captured lines, server records and connectivity
    // state do not leak from one row into the next.
    void init()
    {
        g_wsLines.clear();
        m_rig = std::make_unique<ServerTestRig>();
        m_net = std::make_shared<FakeConnectivitySource>();
    }
    void cleanup()
    {
        // The client goes first because it was built on the rig's clock and cookie jar and may
        // still have a connection to its server.
        m_client.reset();
        m_rig.reset();
    }

    // ---- the address of a connection -------------------------------------------------

    void buildUri_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("base");
        QTest::addColumn<std::optional<qint64>>("since");
        QTest::addColumn<QString>("expected");
        const QString plain = "wss://chat.kova.example/ws?php_app=https%3A%2F%2Fchat.kova.example";
        const QString base = "https://chat.kova.example";
        QTest::newRow("ends in /ws") << "wss://chat.kova.example/ws" << base << std::optional<qint64>() << plain;
        QTest::newRow("ends in /ws/") << "wss://chat.kova.example/ws/" << base << std::optional<qint64>() << plain;
        QTest::newRow("host only") << "wss://chat.kova.example" << base << std::optional<qint64>() << plain;
        QTest::newRow("host and slash") << "wss://chat.kova.example/" << base << std::optional<qint64>() << plain;
        // Together with the row for 1 this pins the limit: 0 and negative numbers leave the
        // parameter out, 1 is the smallest value sent.
        QTest::newRow("since 0") << "wss://chat.kova.example/ws" << base << std::optional<qint64>(0) << plain;
        QTest::newRow("since negative") << "wss://chat.kova.example/ws" << base << std::optional<qint64>(-4) << plain;
        QTest::newRow("since 1") << "wss://chat.kova.example/ws" << base << std::optional<qint64>(1) << plain + "&since_seq=1";
        // This is 2^53 + 1, which a double cannot hold. A detour through a floating-point number
        // would turn the last digit into 2 and fail the row.
        QTest::newRow("since large") << "wss://chat.kova.example/ws" << base << std::optional<qint64>(9007199254740993)
                                     << plain + "&since_seq=9007199254740993";
        // The base address is already encoded when it becomes a query value, so it is encoded
        // twice: the space in "app x" is first %20, and its percent sign then becomes %25, giving
        // %2520.
        QTest::newRow("base with port and path")
            << "ws://127.0.0.1:8080/ws" << "http://127.0.0.1:8080/app x" << std::optional<qint64>(7)
            << "ws://127.0.0.1:8080/ws?php_app=http%3A%2F%2F127.0.0.1%3A8080%2Fapp%2520x&since_seq=7";
    }
    void buildUri()
    {
        QFETCH(QString, address);
        QFETCH(QString, base);
        QFETCH(std::optional<qint64>, since);
        QFETCH(QString, expected);
        // The fully encoded form is compared because the default text form of a QUrl may decode
        // characters and hide a wrong escape.
        QCOMPARE(WsClient::buildUri(QUrl(address), QUrl(base), since).toString(QUrl::FullyEncoded), expected);
    }

    void addressFollowsTheServer_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://chat.kova.example" << "wss://chat.kova.example/ws" << true;
        // The port is kept while the path of the base is replaced: ":8443/app/" leads to
        // ":8443/ws".
        QTest::newRow("https with port and path") << "https://chat.kova.example:8443/app/" << "wss://chat.kova.example:8443/ws"
                                                  << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:5000" << "ws://127.0.0.1:5000/ws" << true;
        // An address is derived even where it is not allowed. Deriving and permitting are separate
        // steps, so a caller has to ask isAllowedWebSocketAddress as well.
        QTest::newRow("plain http elsewhere") << "http://chat.kova.example" << "ws://chat.kova.example/ws" << false;
    }
    void addressFollowsTheServer()
    {
        QFETCH(QString, base);
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        const QUrl derived = webSocketAddressFor(QUrl(base));
        QCOMPARE(derived.toString(), address);
        QCOMPARE(isAllowedWebSocketAddress(derived), allowed);
    }

    void cookieHeaderJoinsNamesAndValues()
    {
        QCOMPARE(WsClient::cookieHeader({}), QByteArray());
        QCOMPARE(WsClient::cookieHeader({QNetworkCookie("a", "1"), QNetworkCookie("sid", "abc")}),
                 QByteArray("a=1; sid=abc"));
    }

    // ---- the handshake -----------------------------------------------------------------

    void handshakeCarriesTheCookieAndTheLastSequence()
    {
        signIn();
        QVERIFY(jar()->store({QNetworkCookie("lang", "pt")}, server().baseUrl()));
        WsClient::Options options;
        options.sinceSeqReader = [] { return sinceNow(42); };
        WsClient& client = makeClient(options);
        QSignalSpy events(&client, &WsClient::events);
        startAt();
        // No event loop has run yet. The reader and the jar answer at once, so connect() gets as
        // far as opening the channel. Open therefore does not mean that the handshake is complete,
        // which is what isConnected() reports.
        QCOMPARE(client.state(), State::Open);
        QTRY_VERIFY(client.isConnected());

        const FakeRequest handshake = lastHandshake();
        // The expected header is built from the jar itself, so the test does not depend on the
        // order in which the jar returns its two cookies.
        QCOMPARE(handshake.header("Cookie"), WsClient::cookieHeader(jar()->cookiesForUrl(server().baseUrl())));
        QVERIFY(handshake.cookie(FakeAuthState::kSessionCookie) == "tok" && handshake.cookie("lang") == "pt");
        QCOMPARE(handshake.queryValue("since_seq"), QString("42"));
        QCOMPARE(handshake.queryValue("php_app"), server().baseUrl().toString());
        const QString expectedUrl = WsClient::buildUri(server().webSocketUrl(), server().baseUrl(), 42).toString(QUrl::FullyEncoded);
        QCOMPARE(linesStartingWith("[ws] connecting to "), QStringList{"[ws] connecting to " + expectedUrl});
        QTRY_COMPARE(events.count(), 1); // ws:ready
    }

    void sinceSeqOnlyWhenOneOrMore_data()
    {
        QTest::addColumn<int>("reader"); // 0: none, 1: answers `value`, 2: fails
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no reader") << 0 << std::optional<qint64>() << QString();
        QTest::newRow("nothing recorded") << 1 << std::optional<qint64>() << QString();
        QTest::newRow("zero") << 1 << std::optional<qint64>(0) << QString();
        QTest::newRow("negative") << 1 << std::optional<qint64>(-2) << QString();
        QTest::newRow("one") << 1 << std::optional<qint64>(1) << QString("1");
        QTest::newRow("reader fails") << 2 << std::optional<qint64>() << QString();
    }
    // A missing reader, an unusable value and a failing reader must all still lead to a
    // connection, just without the parameter. Only the failure leaves a log line.
    void sinceSeqOnlyWhenOneOrMore()
    {
        QFETCH(int, reader);
        QFETCH(std::optional<qint64>, value);
        QFETCH(QString, expected);
        signIn();
        WsClient::Options options;
        if (reader == 1)
            options.sinceSeqReader = [value] { return sinceNow(value); };
        if (reader == 2)
            options.sinceSeqReader = [] { return sinceFails(); };
        WsClient& client = makeClient(options);
        startAt();
        QTRY_VERIFY(client.isConnected());
        QCOMPARE(lastHandshake().queryValue("since_seq"), expected);
        // Tells a parameter that is absent from one sent with an empty value, which the comparison
        // of the value alone might not.
        QCOMPARE(lastHandshake().query.hasQueryItem("since_seq"), !expected.isEmpty());
        QCOMPARE(linesStartingWith("[ws] leitura do since_seq falhou (ignorado)").size(), reader == 2 ? 1 : 0);
    }

    void emptyJarConnectsWithoutCookieHeader()
    {
        WsClient& client = makeClient();
        startAt();
        // The clock is not moved in this test, so the retry due after one second cannot start and
        // the state stays at Waiting.
        QTRY_COMPARE(client.state(), State::Waiting); // the server refuses it
        QVERIFY(!lastHandshake().hasHeader("Cookie"));
        QCOMPARE(linesStartingWith("[ws] channel error").size(), 1);
        QCOMPARE(linesStartingWith("[ws] reconnect in"), QStringList{"[ws] reconnect in 1s"});
    }

    void aJarThatDoesNotAnswerHoldsTheConnectionAtMostEightSeconds_data()
    {
        QTest::addColumn<int>("answerAfterMs"); // below 0: never
        QTest::addColumn<qint64>("handshakeAt");
        QTest::addColumn<bool>("withCookie");
        QTest::newRow("answers in time") << 3000 << qint64(3000) << true;
        QTest::newRow("never answers") << -1 << qint64(8000) << false;
        // The answer comes one second after the limit. The handshake must already have gone out at
        // 8000 without a cookie, and the late answer must not cause a second one.
        QTest::newRow("answers too late") << 9000 << qint64(8000) << false;
    }
    void aJarThatDoesNotAnswerHoldsTheConnectionAtMostEightSeconds()
    {
        QFETCH(int, answerAfterMs);
        QFETCH(qint64, handshakeAt);
        QFETCH(bool, withCookie);
        signIn();
        WakeSignal jarAnswers;
        WsClient::Options options;
        options.cookieLookup = [this, &jarAnswers](const QUrl& url) {
            return cookiesAfter(&jarAnswers, jar()->cookiesForUrl(url));
        };
        WsClient& client = makeClient(options);
        startAt();
        // Two ways to end the wait: the jar answers at 3000, or the time limit passes at 8000. In
        // both, the client must still be Connecting one millisecond earlier, which pins the moment
        // exactly.
        if (answerAfterMs >= 0 && answerAfterMs < WsClient::kCookieHeaderTimeout.count()) {
            advanceTo(answerAfterMs - 1);
            QCOMPARE(client.state(), State::Connecting);
            advanceTo(answerAfterMs);
            jarAnswers.fire();
        } else {
            advanceTo(handshakeAt - 1);
            QCOMPARE(client.state(), State::Connecting);
            advanceTo(handshakeAt);
        }
        QTRY_COMPARE(handshakeOffsets(), QList<qint64>{handshakeAt});
        QCOMPARE(lastHandshake().hasHeader("Cookie"), withCookie);
        if (answerAfterMs > handshakeAt)
            jarAnswers.fire(); // a late answer changes nothing
        QCOMPARE(server().requestsTo("/ws").size(), 1);
    }

    // ---- reconnecting ------------------------------------------------------------------

    void aRefusingServerIsRetriedAlongTheBackoffTable()
    {
        // No session: every handshake is refused with 403.
        WsClient& client = makeClient();
        // The delays 1, 2, 5 and 10 s add up to attempts at 1, 3, 8 and 18 s. The next delay of 30
        // s would end at 48 s, but the watchdog tick at 20 s comes first, and those at 40 and 60 s
        // likewise beat the retries due at 50 and 70 s.
        startAt();
        QTRY_COMPARE(client.state(), State::Waiting);

        // The table, then the watchdog (every 20 s from the first connect) restarts the
        // lost connection early; the counter stays at the end of the table.
        const QList<qint64> attempts{1000, 3000, 8000, 18000, 20000, 40000, 60000};
        for (qint64 at : attempts) {
            const qsizetype before = handshakeOffsets().size();
            advanceTo(at - 1);
            QCOMPARE(client.state(), State::Waiting);
            advanceTo(at);
            // The refusal has to arrive before the clock moves again. The next retry is scheduled
            // by it, and stepping too early would shift the later offsets.
            QTRY_COMPARE(handshakeOffsets().size(), before + 1);
            QTRY_COMPARE(client.state(), State::Waiting);
        }
        QCOMPARE(handshakeOffsets(), (QList<qint64>{0, 1000, 3000, 8000, 18000, 20000, 40000, 60000}));
        QCOMPARE(linesStartingWith("[ws] reconnect in"),
                 (QStringList{"[ws] reconnect in 1s", "[ws] reconnect in 2s", "[ws] reconnect in 5s", "[ws] reconnect in 10s",
                              "[ws] reconnect in 30s", "[ws] reconnect in 30s", "[ws] reconnect in 30s",
                              "[ws] reconnect in 30s"}));
        // The ticks at 20, 40 and 60 s found the connection waiting, which gives three lines for
        // the last three attempts.
        QCOMPARE(linesStartingWith("[ws] watchdog: sem canal — reconectando").size(), 3);
    }

    void aCompletedHandshakeResetsTheBackoff()
    {
        signIn();
        std::optional<qint64> recorded = 5;
        WsClient::Options options;
        // Captured by reference, so changing the variable later shows whether the client asks
        // again for each connection or keeps its first answer.
        options.sinceSeqReader = [&recorded] { return sinceNow(recorded); };
        WsClient& client = makeClient(options);
        // Uses up the attempts at 0, 1000 and 3000, so the one at 8000 is the first to succeed.
        server().injectFault("/ws", {.status = 503, .times = 3});
        startAt();
        for (qint64 at : {1000, 3000}) {
            QTRY_COMPARE(client.state(), State::Waiting);
            advanceTo(at);
        }
        QTRY_COMPARE(client.state(), State::Waiting);
        advanceTo(8000);
        QTRY_VERIFY(client.isConnected());

        recorded = 9; // events stored meanwhile
        advanceTo(12000);
        // The drop comes at 12 s and the retry at 13 s. Had the counter not been reset, the delay
        // would have been the fourth in the table, 10 s, and the retry would have come at 22 s or
        // on an earlier watchdog tick.
        dropWebSockets(server());
        QTRY_COMPARE(client.state(), State::Waiting);
        advanceTo(12999);
        QCOMPARE(client.state(), State::Waiting);
        advanceTo(13000);
        QTRY_VERIFY(client.isConnected());
        QCOMPARE(handshakeOffsets(), (QList<qint64>{0, 1000, 3000, 8000, 13000}));
        QCOMPARE(lastHandshake().queryValue("since_seq"), QString("9"));
        QCOMPARE(linesStartingWith("[ws] reconnect in"),
                 (QStringList{"[ws] reconnect in 1s", "[ws] reconnect in 2s", "[ws] reconnect in 5s", "[ws] reconnect in 1s"}));
        // Three refused handshakes and one dropped connection. Either wording counts, since the
        // test does not fix which of them an ending produces.
        QCOMPARE(linesStartingWith("[ws] channel done").size() + linesStartingWith("[ws] channel error").size(), 4);
    }

    void pingOnlyWhileConnectedAndAHangingHandshakeIsAbandoned()
    {
        signIn();
        WsClient& client = makeClient();
        startAt();
        QTRY_VERIFY(client.isConnected());
        advanceTo(25000);
        QTRY_COMPARE(ws().pings, 1);
        QCOMPARE(ws().framesReceived.last(), QByteArray(R"({"type":"ping"})"));

        // The connection is lost and the next handshakes hang.
        advanceTo(30000);
        // The fault is set before the drop, so the retry one second later is sure to meet it. The
        // server then holds the request without answering.
        server().injectFault("/ws", {.hang = true});
        dropWebSockets(server());
        QTRY_COMPARE(client.state(), State::Waiting);
        advanceTo(31000);
        QTRY_COMPARE(server().heldCount(), 1);
        QCOMPARE(client.state(), State::Open);
        QVERIFY(!client.isConnected());

        // Watchdog ticks (40 s, 60 s) leave the channel alone; no ping goes out.
        advanceTo(60999);
        // One millisecond before the limit: the handshake began at 31 s and may take 30 s. A ping
        // every 25 s would have been due at 50 s, but none may go out without a connection.
        QCOMPARE(client.state(), State::Open);
        QCOMPARE(handshakeOffsets(), (QList<qint64>{0, 31000}));
        advanceTo(61000); // 30 s without an answer
        QCOMPARE(client.state(), State::Waiting);
        const QStringList errors = linesStartingWith("[ws] channel error");
        QVERIFY(!errors.isEmpty() && errors.last().contains("the handshake did not complete within 30 s"));

        // A handshake that never completed does not reset the counter: 1 s, then 2 s.
        server().clearFaults();
        // The timeout at 61 s is followed by a 2 s delay, hence 63 s. The ping interval starts
        // anew with this connection, so the second ping falls at 63 + 25 = 88 s.
        advanceTo(63000);
        QTRY_VERIFY(client.isConnected());
        advanceTo(88000);
        QTRY_COMPARE(ws().pings, 2);
        QCOMPARE(pingOffsets(), (QList<qint64>{25000, 88000}));
        QCOMPARE(linesStartingWith("[ws] send dropped").size(), 0);
        QCOMPARE(linesStartingWith("[ws] reconnect in"), (QStringList{"[ws] reconnect in 1s", "[ws] reconnect in 2s"}));
    }

    void networkReturningRestartsAtOnce()
    {
        WsClient& client = makeClient(); // refused: no session
        startAt();
        for (qint64 at : {1000, 3000}) {
            QTRY_COMPARE(client.state(), State::Waiting);
            advanceTo(at);
        }
        QTRY_COMPARE(client.state(), State::Waiting); // next try due at 8 s
        // Three attempts have been made by now, yet the client has subscribed to connectivity
        // changes once. Reconnecting must not add listeners.
        QCOMPARE(m_net->listenCalls, 1);

        advanceTo(4000);
        m_net->sendChange({"none"});
        QCOMPARE(client.state(), State::Waiting);
        m_net->sendChange({"wifi"});
        // Checked without waiting: the change from "none" to "wifi" starts the attempt inside
        // sendChange, four seconds before the scheduled retry.
        QCOMPARE(client.state(), State::Open);
        QCOMPARE(linesStartingWith("[ws] connectivity restored — forcing reconnect").size(), 1);
        QTRY_COMPARE(client.state(), State::Waiting);

        // The same value again is not a change; another kind of link is.
        m_net->sendChange({"wifi"});
        QCOMPARE(client.state(), State::Waiting);
        signIn();
        m_net->sendChange({"ethernet"});
        QTRY_VERIFY(client.isConnected());
        // Losing and regaining the network leaves a working connection alone, so no further
        // handshake appears in the list below.
        m_net->sendChange({"none"});
        m_net->sendChange({"wifi"});
        QVERIFY(client.isConnected());
        QCOMPARE(handshakeOffsets(), (QList<qint64>{0, 1000, 3000, 4000, 4000}));
        // The reconnect pending at 8 s was cancelled, and the restarts kept walking the table.
        advanceTo(15000);
        // Moving to 15 s passes both the old retry at 8 s and the one set by the refusal at 4 s,
        // due 10 s later at 14 s. Neither may add a sixth request.
        QCOMPARE(server().requestsTo("/ws").size(), 5);
        QCOMPARE(linesStartingWith("[ws] reconnect in").last(), QString("[ws] reconnect in 10s"));
    }

    void connectivityListenFailureIsLoggedAndConnectingGoesOn()
    {
        signIn();
        // Set before the client is built, so listening fails whenever the client starts it.
        m_net->failListen = true;
        WsClient& client = makeClient();
        startAt();
        QTRY_VERIFY(client.isConnected());
        QCOMPARE(linesStartingWith("[ws] connectivity listen falhou (ignorado)").size(), 1);
    }

    void afterDisconnectNothingConnectsUntilTheNextConnect()
    {
        WsClient& client = makeClient(); // refused: no session
        startAt();
        QTRY_COMPARE(client.state(), State::Waiting);
        client.disconnect();
        QCOMPARE(client.state(), State::Idle);

        m_net->sendChange({"none"});
        m_net->sendChange({"wifi"});
        // Long enough for the pending retry and several watchdog ticks, had any of them survived
        // the disconnect.
        advanceTo(120000);
        QCOMPARE(client.state(), State::Idle);
        QCOMPARE(server().requestsTo("/ws").size(), 1);
        // Shows that disconnect() stops the timers themselves and does not merely ignore them when
        // they fire.
        QCOMPARE(m_rig->clock->activeTimers(), 0);

        signIn();
        client.connect();
        QTRY_VERIFY(client.isConnected());
        QCOMPARE(handshakeOffsets(), (QList<qint64>{0, 120000}));
    }

    void disconnectClosesTheOpenConnection()
    {
        signIn();
        WsClient& client = makeClient();
        startAt();
        QTRY_VERIFY(client.isConnected());
        QCOMPARE(server().webSockets().size(), 1);
        client.disconnect();
        QCOMPARE(client.state(), State::Idle);
        // The server hears of the closing through the event loop, so this needs waiting, whereas
        // the client's own state is Idle at once.
        QTRY_VERIFY(server().webSockets().isEmpty());
        advanceTo(60000);
        QCOMPARE(server().requestsTo("/ws").size(), 1);
        QCOMPARE(ws().pings, 0);
    }

    void aDisconnectDuringTheConnectStepOpensNothing()
    {
        signIn();
        WakeSignal cacheAnswers;
        int reads = 0;
        WsClient::Options options;
        // The first read hangs until the gate fires, and later ones answer 4 at once. The value
        // sent thus reveals which read a handshake used.
        options.sinceSeqReader = [&cacheAnswers, &reads] { return ++reads == 1 ? sinceAfter(&cacheAnswers, 3) : sinceNow(4); };
        WsClient& client = makeClient(options);

        startAt();
        QCOMPARE(client.state(), State::Connecting);
        client.disconnect(); // a sign-out while the cache is read
        cacheAnswers.fire();
        QTRY_COMPARE(client.state(), State::Idle);
        advanceTo(60000);
        QCOMPARE(server().requestsTo("/ws").size(), 0);

        // Out and in again while the first step still waits: the new connect wins, with a
        // fresh read of the sequence number.
        reads = 0;
        client.connect();
        client.disconnect();
        client.connect();
        // The second read would answer at once and lead straight to Open. That the client is still
        // Connecting shows the new connect waiting behind the step that the first one left
        // hanging.
        QCOMPARE(client.state(), State::Connecting);
        cacheAnswers.fire();
        QTRY_VERIFY(client.isConnected());
        // One read for the abandoned connect and one for the new one. The server sees a single
        // handshake carrying 4, so the 3 from the first read was discarded.
        QCOMPARE(reads, 2);
        QCOMPARE(server().requestsTo("/ws").size(), 1);
        QCOMPARE(lastHandshake().queryValue("since_seq"), QString("4"));
    }

    // Covers a second call before the handshake completes and another after it. Both must leave
    // the existing connection in place, also past the watchdog tick at 20 s.
    void connectTwiceOpensOneConnection()
    {
        signIn();
        WsClient& client = makeClient();
        startAt();
        client.connect();
        QTRY_VERIFY(client.isConnected());
        client.connect();
        QCOMPARE(client.state(), State::Open);
        advanceTo(30000);
        QCOMPARE(server().requestsTo("/ws").size(), 1);
    }

    void nothingAfterDispose()
    {
        signIn();
        WsClient& client = makeClient();
        QSignalSpy events(&client, &WsClient::events);
        startAt();
        QTRY_COMPARE(events.count(), 1);
        awaitTask(client.dispose());
        // Disposed is final, unlike Idle: the connect() below does not bring the client back, and
        // neither a network change nor two minutes of clock time does.
        QCOMPARE(client.state(), State::Disposed);
        pushWsEvent(server(), QJsonObject{{"event", "message:new"}});
        client.connect();
        m_net->sendChange({"wifi"});
        advanceTo(120000);
        QCOMPARE(client.state(), State::Disposed);
        QCOMPARE(server().requestsTo("/ws").size(), 1);
        QCOMPARE(events.count(), 1);
    }

    // A message sent too early is not queued for a later connection. It is logged with its content
    // and lost.
    void sendWithoutConnectionIsDropped()
    {
        WsClient& client = makeClient();
        client.send(QJsonObject{{"type", "ping"}});
        QCOMPARE(linesStartingWith("[ws] send dropped"), QStringList{R"([ws] send dropped — not connected: {"type":"ping"})"});
    }

    // ---- frames ------------------------------------------------------------------------

    void framesBecomeEvents()
    {
        signIn();
        WsClient& client = makeClient();
        QSignalSpy events(&client, &WsClient::events);
        startAt();
        QTRY_COMPARE(events.count(), 1);
        // Taking the ready event out of the spy makes the indexes below start at the first frame
        // sent by this test.
        QCOMPARE(events.takeFirst().first().toJsonObject().value("event").toString(), QString("ws:ready"));

        // The comparison below uses the object that pushWsEvent returns, not the one passed in, so
        // it matches what the server reports as sent.
        const QJsonObject message = pushWsEvent(server(), QJsonObject{{"event", "message:new"}, {"data", QJsonObject{{"id", 1}}}});
        sendWsFrame(server(), R"({"type":"binary","n":1})", true);
        sendWsFrame(server(), "[1,2]");
        sendWsFrame(server(), "42");
        sendWsFrame(server(), QByteArray("{\"broken\":"));
        // The length is given explicitly, and the first two bytes are not valid UTF-8. This frame,
        // the cut-off object and the empty frame make the three parse errors counted below.
        sendWsFrame(server(), QByteArray("\xff\xfe{}", 4), true);
        sendWsFrame(server(), "");
        // Acts as an end marker. Frames arrive in the order sent, so once this event is there the
        // bad ones before it have been handled and the log counts are final.
        const QJsonObject last = pushWsEvent(server(), QJsonObject{{"type", "receipt:status"}});
        QTRY_COMPARE(events.count(), 3);
        QCOMPARE(events.at(0).first().toJsonObject(), message);
        QCOMPARE(events.at(1).first().toJsonObject(), (QJsonObject{{"type", "binary"}, {"n", 1}}));
        QCOMPARE(events.at(2).first().toJsonObject(), last);
        QCOMPARE(linesStartingWith("[ws] ignored non-map payload"),
                 (QStringList{"[ws] ignored non-map payload: [1,2]", "[ws] ignored non-map payload: 42"}));
        QCOMPARE(linesStartingWith("[ws] parse error").size(), 3);
        QVERIFY(client.isConnected()); // a bad frame does not end the connection
    }

    // A frame nested 100,000 deep, binary or text, is refused without recursing; the
    // connection stays and the next event comes through.
    void deeplyNestedFramesAreRefused()
    {
        signIn();
        WsClient& client = makeClient();
        QSignalSpy events(&client, &WsClient::events);
        startAt();
        QTRY_COMPARE(events.count(), 1); // ws:ready

        sendWsFrame(server(), QByteArray(100000, '['), true);
        // Unlike the frame before it, this one closes its brackets and would be well-formed JSON,
        // so the depth alone must lead to the refusal.
        sendWsFrame(server(), QByteArray(100000, '[') + QByteArray(100000, ']'));
        const QJsonObject last = pushWsEvent(server(), QJsonObject{{"type", "receipt:status"}});
        QTRY_COMPARE(events.count(), 2);
        QCOMPARE(events.at(1).first().toJsonObject(), last);
        QCOMPARE(linesStartingWith("[ws] parse error").size(), 2);
        QVERIFY(client.isConnected());
    }

    // A message past the cap is never gathered whole: the socket closes the connection,
    // the client logs why and connects again like after any drop.
    void aMessagePastTheCapClosesTheConnection_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("at the cap") << WsClient::kMaxIncomingMessageBytes << true;
        QTest::newRow("one byte past it") << WsClient::kMaxIncomingMessageBytes + 1 << false;
    }
    void aMessagePastTheCapClosesTheConnection()
    {
        QFETCH(qint64, size);
        QFETCH(bool, delivered);
        signIn();
        WsClient& client = makeClient();
        QSignalSpy events(&client, &WsClient::events);
        startAt();
        QTRY_COMPARE(events.count(), 1); // ws:ready

        const QByteArray head = "{\"event\":\"big\",\"pad\":\"";
        const QByteArray tail = "\"}";
        // The head has 22 bytes and the tail 2, so padding of size - 24 makes the whole message
        // exactly the wanted size. The cap counts the entire message, and one extra byte decides
        // between the two rows.
        sendWsFrame(server(), head + QByteArray(size - head.size() - tail.size(), 'a') + tail);
        const QString refused = "[ws] the server sent a message larger than 16 MiB; the connection was closed";
        if (delivered) {
            // The longer limit leaves time to transfer and parse a message of many megabytes.
            QTRY_COMPARE_WITH_TIMEOUT(events.count(), 2, 20000);
            QCOMPARE(events.at(1).first().toJsonObject().value("event").toString(), QString("big"));
            QVERIFY(client.isConnected());
            QVERIFY(linesStartingWith(refused).isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(refused).size(), 1, 20000);
        QCOMPARE(events.count(), 1);
        QVERIFY(!client.isConnected());
        QCOMPARE(client.state(), State::Waiting);
        // Goes past the longest delay in the table, so the test does not depend on which step the
        // client has reached.
        advanceTo(WsClient::kBackoff.back().count() + 1000);
        QTRY_COMPARE(server().requestsTo("/ws").size(), 2);
    }

    // ---- the provider ------------------------------------------------------------------

    void providerUsesTheJarAndTheCachedSequence()
    {
        signIn();
        // The override must be in place before wsClientProvider is read, because the client gets
        // its connectivity source when the container builds it.
        m_rig->container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, m_net);
        awaitTask(m_rig->container->read(appDatabaseProvider)->setGlobalWsSeq(77));

        const std::shared_ptr<WsClient> client = m_rig->container->read(wsClientProvider);
        // Both providers must give the same object. The cast comes first because a base class
        // pointer may differ in address from the pointer to the whole object.
        QCOMPARE(m_rig->container->read(wsClientPresenceProvider).get(), static_cast<WsClientPresence*>(client.get()));
        // Done by hand because startAt() works on m_client, which stays empty here: the container
        // supplies the client.
        m_t0 = m_rig->clock->nowMs();
        client->connect();
        QTRY_VERIFY(client->isConnected());
        QCOMPARE(lastHandshake().queryValue("since_seq"), QString("77"));
        QCOMPARE(lastHandshake().cookie(FakeAuthState::kSessionCookie), QByteArray("tok"));

        // The next connection reads the sequence again.
        awaitTask(m_rig->container->read(appDatabaseProvider)->setGlobalWsSeq(80));
        dropWebSockets(server());
        QTRY_COMPARE(client->state(), State::Waiting);
        // The current offset plus 1000, so the clock moves by exactly the first backoff delay,
        // wherever it stands.
        advanceTo(m_rig->clock->nowMs() - m_t0 + 1000);
        QTRY_VERIFY(client->isConnected());
        QCOMPARE(lastHandshake().queryValue("since_seq"), QString("80"));

        // The test still holds a shared pointer, so the client is not destroyed here. Invalidating
        // the provider must dispose of it all the same and close its socket.
        m_rig->container->invalidate(wsClientProvider);
        QCOMPARE(client->state(), State::Disposed);
        QTRY_VERIFY(server().webSockets().isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code is included after
// it, where the full definition is visible.
KOVA_TEST_GUILESS_MAIN(TestWsClient)
#include "tst_ws_client.moc"
