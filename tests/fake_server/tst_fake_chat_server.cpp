/*
 * Exercises the fake server through real loopback connections made with Qt's own HTTP and
 * WebSocket clients. Each test gets a new server driven by a fake clock, registers handlers or
 * injects faults, sends requests and then compares the replies with the server's request log.
 * Delayed answers wait on the fake clock, so a test moves time itself, while network events are
 * awaited with QTRY macros or signal spies. Held requests stay unanswered until the test drops
 * them.
 */
#include "core/time/http_date.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace std::chrono_literals;

// The test server itself: what later tests rely on.
class TestFakeChatServer : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeChatServer> m_server;
    // Shared by the tests of this class, whereas the server and its clock are made anew for each
    // one.
    QNetworkAccessManager m_network;

    // Sends one request and waits up to 5 seconds for its end. The reply is already scheduled for
    // deletion when it is returned, so callers read it at once and must not delete it. After a
    // time-out the returned reply is still unfinished.
    QNetworkReply* send(const QByteArray& method, const QString& path, const QByteArray& body = {})
    {
        QNetworkRequest request(m_server->baseUrl().resolved(QUrl(path)));
        request.setRawHeader("X-Test", "1");
        // A request without a body goes out with no content type.
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that has already finished will not signal again, and waiting for it would use up
        // the whole 5 seconds.
        if (!reply->isFinished())
            finished.wait(5000);
        reply->deleteLater();
        return reply;
    }

private slots:
    void init()
    {
        m_clock = std::make_shared<FakeClock>(1700000000000000);
        m_server = std::make_unique<FakeChatServer>(m_clock);
        // start() answers 0 when the server could not start.
        QVERIFY(m_server->start() != 0);
        QCOMPARE(m_server->baseUrl().host(), QString("127.0.0.1"));
    }
    void cleanup() { m_server.reset(); }

    void answersRegisteredHandlersAndLogsRequests()
    {
        // Echoes the parsed body and the query value, so the reply shows what the server
        // understood. Status 201 and two cookies make sure that a handler's own choices reach the
        // client.
        m_server->handle("/api/echo.php", [](const FakeRequest& r, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"got", r.json()}, {"q", r.queryValue("x")}}, 201)
                .setCookie("sid=1; Path=/")
                .setCookie("other=2; Path=/");
        });
        // The query holds a%20b, and both the handler and the log must give it back decoded, as "a
        // b".
        QNetworkReply* reply = send("POST", "/api/echo.php?x=a%20b", R"({"k":"v"})");
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("application/json"));
        // Two setCookie() calls must arrive as two cookies; the second does not replace the first.
        QCOMPARE(reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>().size(), 2);
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object(),
                 (QJsonObject{{"got", QJsonObject{{"k", "v"}}}, {"q", "a b"}}));

        QCOMPARE(m_server->requests().size(), 1);
        const FakeRequest& logged = m_server->requests().first();
        QCOMPARE(logged.method, QByteArray("POST"));
        QCOMPARE(logged.path, QString("/api/echo.php"));
        QCOMPARE(logged.queryValue("x"), QString("a b"));
        // The header was sent as X-Test and is looked up here in lower case.
        QCOMPARE(logged.header("x-test"), QByteArray("1"));
        QCOMPARE(logged.body, QByteArray(R"({"k":"v"})"));
        QCOMPARE(m_server->requestsTo("/api/echo.php").size(), 1);
    }

    void unknownPathIsA404()
    {
        // No handler is registered in this test, so the path has nothing to answer it.
        QNetworkReply* reply = send("GET", "/nope");
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    }

    void dateHeaderFollowsTheServerClock()
    {
        m_server->handle("/x", [](const FakeRequest&, FakeServerState&) { return FakeResponse::text("hi"); });
        // The offset moves the Date header away from the shared clock: 90 s ahead is nowMs() +
        // 90000.
        m_server->setClockOffset(90s);
        QCOMPARE(send("GET", "/x")->rawHeader("Date"), formatHttpDate(m_clock->nowMs() + 90000));
        m_server->setDateHeader(FakeChatServer::DateHeader::Omitted);
        QVERIFY(!send("GET", "/x")->hasRawHeader("Date"));
        // The raw text is sent although the header was set to be omitted just before, so this call
        // overrides that setting.
        m_server->setRawDateHeader(QByteArray("garbage"));
        QCOMPARE(send("GET", "/x")->rawHeader("Date"), QByteArray("garbage"));
    }

    void faultsApplyPerPathAndCount()
    {
        m_server->handle("/x", [](const FakeRequest&, FakeServerState&) { return FakeResponse::text("hi"); });
        // Limited to one use: the first request gets 503 and the second reaches the handler again.
        m_server->injectFault("/x", {.status = 503, .times = 1});
        QCOMPARE(send("GET", "/x")->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        QCOMPARE(send("GET", "/x")->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

        // No count is given, so this fault stays in force until clearFaults() below.
        m_server->injectFault("/x", {.drop = true});
        QCOMPARE(send("GET", "/x")->error(), QNetworkReply::RemoteHostClosedError);
        m_server->clearFaults();

        // A delay runs on the server's clock.
        m_server->injectFault("/x", {.delay = 2s});
        QNetworkReply* delayed = m_network.get(QNetworkRequest(m_server->baseUrl().resolved(QUrl("/x"))));
        // The delayed request is the fifth in the log: one for the 503, one for the 200, two for
        // the dropped GET, which the client sends again once, and this one.
        QTRY_COMPARE(m_server->requests().size(), 5);
        // Gives an answer that was sent too early the chance to arrive, which the next check would
        // then notice.
        QCoreApplication::processEvents();
        QVERIFY(!delayed->isFinished());
        // Moving the fake clock by exactly the delay releases the answer; no real time has to
        // pass.
        m_clock->advance(2s);
        QTRY_VERIFY(delayed->isFinished());
        QCOMPARE(delayed->readAll(), QByteArray("hi"));
        delete delayed;

        m_server->injectFault("/x", {.hang = true});
        QNetworkReply* held = m_network.get(QNetworkRequest(m_server->baseUrl().resolved(QUrl("/x"))));
        // Waits until the server really holds the request, since dropHeld() before that would have
        // nothing to drop.
        QTRY_COMPARE(m_server->heldCount(), 1);
        m_server->clearFaults(); // the network layer may retry a GET on a dropped connection
        m_server->dropHeld();
        QTRY_VERIFY(held->isFinished());
        // Both ends are accepted: the client reports the closed connection, or it sends the GET
        // again and, with the faults cleared, gets the handler's "hi". With the fault still set,
        // the second GET would be held as well.
        QVERIFY(held->error() == QNetworkReply::RemoteHostClosedError || held->readAll() == "hi");
        delete held;
    }

    // A fault whose path ends in a slash covers what lies below it, and the most specific match
    // wins. /api/deep/b.php lies under both /api/ (503) and /api/deep/ (502) and gets 502;
    // /api/own.php has its own 500, which beats the folder's 503.
    void folderFaultsCoverThePathsBelowThem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("below the folder") << "/api/a.php" << 503;
        QTest::newRow("deeper folder wins") << "/api/deep/b.php" << 502;
        QTest::newRow("own fault wins") << "/api/own.php" << 500;
        QTest::newRow("outside the folder") << "/other.php" << 200;
    }
    void folderFaultsCoverThePathsBelowThem()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        // Handlers cover folders too: this one on "/" answers each of the four paths in the table.
        m_server->handle("/", [](const FakeRequest&, FakeServerState&) { return FakeResponse::text("hi"); });
        m_server->injectFault("/api/", {.status = 503});
        m_server->injectFault("/api/deep/", {.status = 502});
        m_server->injectFault("/api/own.php", {.status = 500});
        QCOMPARE(send("GET", path)->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        // Once the three faults are removed one by one, the same path must answer 200, whichever
        // of them applied before.
        m_server->clearFault("/api/");
        m_server->clearFault("/api/deep/");
        m_server->clearFault("/api/own.php");
        QCOMPARE(send("GET", path)->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }

    // A request is open while its answer waits (delayed or held) and the client still waits
    // for it: answered, or given up by the client, it is not. One whose connection the client
    // closed first was given up, and stays so; one answered or dropped by the server was not.
    void openRequestsAreThoseTheClientStillWaitsFor_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("delayed") << false;
        QTest::newRow("held") << true;
    }
    void openRequestsAreThoseTheClientStillWaitsFor()
    {
        QFETCH(bool, held);
        m_server->handle("/api/slow.php", FakeChatServer::replyWith(FakeResponse::json(QJsonObject{})));
        // Reduces a list of requests to their "n" values, so that the two otherwise equal requests
        // can be told apart in the comparisons.
        const auto named = [](const QList<FakeRequest>& requests) {
            QStringList names;
            for (const FakeRequest& r : requests)
                names << r.queryValue("n");
            return names;
        };
        const auto paths = [&] { return named(m_server->openRequests()); };
        const auto givenUp = [&] { return named(m_server->givenUpRequests()); };
        const auto start = [this](const QString& n) {
            return m_network.get(QNetworkRequest(m_server->baseUrl().resolved(QUrl("/api/slow.php?n=" + n))));
        };
        // Both variants leave the requests waiting. They differ in what ends the wait: dropHeld()
        // for a hang, the clock for a delay.
        m_server->injectFault("/api/slow.php", held ? FakeChatServer::Fault{.hang = true} : FakeChatServer::Fault{.delay = 1000ms});
        QNetworkReply* kept = start("1");
        QNetworkReply* abandoned = start("2");
        QTRY_COMPARE(paths(), (QStringList{"1", "2"}));
        QVERIFY(m_server->requests().size() == 2);
        QCOMPARE(givenUp(), QStringList());

        // Aborting closes the client's connection. The server learns of it through its own socket
        // events, so the two checks below have to wait.
        abandoned->abort();
        QTRY_COMPARE(paths(), QStringList{"1"});
        QTRY_COMPARE(givenUp(), QStringList{"2"});
        if (held) {
            m_server->clearFaults(); // the client asks again once: answer it then
            m_server->dropHeld();
        }
        else
            m_clock->advance(1000ms);
        QTRY_VERIFY(kept->isFinished());
        // Nothing is open any more, whether the kept request was answered after its delay or
        // dropped and asked again.
        QCOMPARE(paths(), QStringList());
        // Request 1 must not appear here even in the held case, because there the server, not the
        // client, closed the connection.
        QCOMPARE(givenUp(), QStringList{"2"});
        kept->deleteLater();
        abandoned->deleteLater();
    }

    void requestLogKeepsTheLatestWhenBounded()
    {
        m_server->handle("/x", [](const FakeRequest&, FakeServerState&) { return FakeResponse::text("hi"); });
        for (int i = 0; i < 3; ++i)
            send("GET", QStringLiteral("/x?n=%1").arg(i));
        // The limit also trims what is already logged: of n=0, 1 and 2 the first goes at once. The
        // request with n=3 then pushes out n=1, which leaves 2 and 3.
        m_server->setRequestLogLimit(2);
        QCOMPARE(m_server->requests().size(), 2);
        send("GET", "/x?n=3");
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(m_server->requests().at(0).queryValue("n"), QString("2"));
        QCOMPARE(m_server->requests().at(1).queryValue("n"), QString("3"));
    }

    void afterHandlerRunsBeforeTheAnswerButNotForFaults()
    {
        int changes = 0;
        // The counter shows the order: the after-handler records 1, which it can see only once
        // this handler has run.
        m_server->handle("/x", [&changes](const FakeRequest&, FakeServerState&) {
            ++changes;
            return FakeResponse::text("hi");
        });
        QList<int> seen;
        m_server->setAfterHandler([&seen, &changes](const FakeRequest&) { seen << changes; });
        send("POST", "/x", "{}");
        // The second request is answered by the fault, so it must add no entry and the list stays
        // at one.
        m_server->injectFault("/x", {.status = 500, .times = 1});
        send("POST", "/x", "{}");
        QCOMPARE(seen, QList<int>{1});
    }

    void acceptsWebSocketsOnWs()
    {
        // The account and its session are put straight into the state, which spares the test a
        // login request.
        m_server->state().auth.addAccount(FakeAccount{.name = "ana", .password = "x"});
        m_server->state().auth.sessions.insert("s1", "ana");
        QSignalSpy connected(m_server.get(), &FakeChatServer::webSocketConnected);
        QWebSocket client;
        QSignalSpy open(&client, &QWebSocket::connected);
        QNetworkRequest request(m_server->webSocketUrl());
        request.setRawHeader("Cookie", "kova_sid=s1");
        client.open(request);
        QTRY_COMPARE(open.count(), 1);
        // The client and the server each learn of the finished handshake through their own events,
        // so both sides are awaited.
        QTRY_COMPARE(connected.count(), 1);
        QCOMPARE(m_server->webSockets().size(), 1);

        // This is the server's end of the connection; the spy on it shows what the server hears
        // from the client.
        QWebSocket* peer = m_server->webSockets().first();
        QSignalSpy heard(peer, &QWebSocket::textMessageReceived);
        client.sendTextMessage("ping");
        QTRY_COMPARE(heard.count(), 1);
        QCOMPARE(heard.first().first().toString(), QString("ping"));

        client.close();
        QTRY_VERIFY(m_server->webSockets().isEmpty());
    }

    void refusesWebSocketsElsewhere()
    {
        // Announced before the connection is tried. QTest also fails the test if the announced
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WebSocket received but no slots connected"));
        QWebSocket client;
        QSignalSpy closed(&client, &QWebSocket::disconnected);
        client.open(QUrl(QString("ws://127.0.0.1:%1/other").arg(m_server->port())));
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(m_server->webSockets().isEmpty());
    }
};

KOVA_TEST_GUILESS_MAIN(TestFakeChatServer)
#include "tst_fake_chat_server.moc"
