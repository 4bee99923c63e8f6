/*
 * Drives ApiClient over local sockets and checks which requests come back as an HttpResponse and
 * which throw an HttpError, and of what kind. A ServerTestRig supplies the fake server, the clock,
 * the cookie jar and the provider container, and is built anew for every test function and data
 * row. A test usually registers a handler or injects a fault, sends a request, then awaits the
 * task through awaitTask() or errorOf(). Timeouts are reached by moving the fake clock, so a test
 * first waits until the request is in the state it wants to time out. Some tests build their own
 * ApiClient to reach a different address or to control its lifetime.
 */
#include "core/json/ordered_json.h"
#include "data/http/api_client.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/http/auth_events.h"
#include "data/http/cookie_jar_provider.h"
#include "data/http/server_base_url.h"
#include "data/session/session_generation_provider.h"
#include "support/harness/self_signed_tls.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Runs the task to its end and turns the outcome into a value: the HttpError it threw, or nullopt
// when it succeeded. Any other exception type passes through to the test. The task is taken by
// value, so one that is already running has to be moved in.
template <typename T>
std::optional<HttpError> errorOf(QCoro::Task<T> task)
{
    try {
        (void)awaitTask(std::move(task));
    } catch (const HttpError& error) {
        return error;
    }
    return std::nullopt;
}

// Handler for tests that look at the request the server received and need only some successful
// reply.
FakeResponse okJson(const FakeRequest&, FakeServerState&)
{
    return FakeResponse::json(QJsonObject{{"success", true}});
}

} // namespace

// The shared client as start-up wires it, against the fake chat server.
class TestApiClient : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    // Not owned: this and m_container point into m_rig and are valid only between init() and
    // cleanup().
    FakeChatServer* m_server = nullptr;
    // Shared with the rig, and also handed to the clients that tests build themselves, so that
    // advancing it drives their timeouts too.
    std::shared_ptr<FakeClock> m_clock;
    ProviderContainer* m_container = nullptr;

    ApiClient& api() { return m_rig->api(); }
    PersistentCookieJar& jar() { return m_rig->jar(); }
    AuthEvents& authEvents() { return *m_container->read(authEventsProvider); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so handlers,
    // faults, cookies and recorded requests never carry over from one row to the next.
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        m_server = m_rig->server.get();
        m_clock = m_rig->clock;
        m_container = m_rig->container.get();
    }

    void cleanup()
    {
        // Gives up the fixture's own share of the clock, then destroys the rig. The raw pointers
        // mean nothing after this until init() sets them again.
        m_clock.reset();
        m_rig.reset();
    }

    void baseAddressComesFromTheEnvironment()
    {
        // The first argument of chooseServerBaseUrl() is the fallback and the second the override:
        // an empty override leaves the fallback in place, and a filled one wins after its
        // surrounding spaces are trimmed.
        QCOMPARE(api().baseUrl(), m_server->baseUrl());
        QCOMPARE(chooseServerBaseUrl("https://chat.example", ""), QUrl("https://chat.example"));
        QCOMPARE(chooseServerBaseUrl("https://chat.example", "  http://127.0.0.1:9000 "), QUrl("http://127.0.0.1:9000"));
    }

    // The line runs between 499 and 500: a status below 500 is an answer the caller reads from the
    // HttpResponse, while 500 and above is thrown as BadResponse.
    void statusRule_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("isResponse");
        QTest::newRow("200") << 200 << true;
        // With no Location there is nowhere to go, so the 302 itself is handed to the caller.
        QTest::newRow("302 without a location") << 302 << true;
        QTest::newRow("400") << 400 << true;
        QTest::newRow("404") << 404 << true;
        QTest::newRow("499") << 499 << true;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("503") << 503 << false;
    }
    void statusRule()
    {
        QFETCH(int, status);
        QFETCH(bool, isResponse);
        // The same JSON body is sent for each status, so both branches below can check that it was
        // decoded. The status is captured by value because the server keeps the handler.
        m_server->handle("/api/x.php", [status](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"error", "nope"}}, status);
        });
        if (isResponse) {
            const HttpResponse reply = awaitTask(api().get("/api/x.php"));
            QCOMPARE(reply.statusCode, status);
            QCOMPARE(reply.json.toObject().value("error").toString(), QString("nope"));
        } else {
            const auto error = errorOf(api().get("/api/x.php"));
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpErrorKind::BadResponse);
            // A thrown status still carries the whole reply, so a caller can read the server's own
            // error text from a 500 as it would from a 404.
            QVERIFY(error->hasResponse());
            QCOMPARE(error->statusCode(), status);
            QCOMPARE(error->response()->json.toObject().value("error").toString(), QString("nope"));
            QCOMPARE(error->method(), QByteArray("GET"));
            QCOMPARE(error->path(), QString("/api/x.php"));
        }
    }

    void unauthorizedRaisesSessionExpiredOnceAndStillAnswers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("POST") << QByteArray("POST");
    }
    void unauthorizedRaisesSessionExpiredOnceAndStillAnswers()
    {
        QFETCH(QByteArray, method);
        m_server->handle("/api/auth.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"success", false}, {"error", "Sessão expirada"}}, 401);
        });
        // The spy has to exist before the request is sent, or the signal would go uncounted.
        QSignalSpy expired(&authEvents(), &AuthEvents::sessionExpired);
        const HttpResponse reply = awaitTask(
            method == "GET" ? api().get("/api/auth.php")
                            : api().post("/api/auth.php", orderedJsonObject({{"action", "status"}}), "application/json"));
        // 401 lies below 500, so it is returned and not thrown; the signal comes in addition to
        // the reply, not in its place.
        QCOMPARE(reply.statusCode, 401);
        QCOMPARE(reply.json.toObject().value("error").toString(), QString::fromUtf8("Sessão expirada"));
        QCOMPARE(expired.count(), 1);
    }

    // A request belongs to the session generation it was sent in: the 401 that answers it
    // after a sign-out, an expiry or another sign-in ends nothing.
    void unauthorizedOfAnEarlierSessionIsIgnored()
    {
        m_server->handle("/api/x.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"error", "Sessão expirada"}}, 401);
        });
        // The delay runs on the fake clock, so the reply is held until advance(1s) below. With
        // times = 1 only the first request is held, and the second one at the end is answered
        // without moving the clock.
        m_server->injectFault("/api/x.php", FakeChatServer::Fault{.delay = 1s, .times = 1});
        QSignalSpy expired(&authEvents(), &AuthEvents::sessionExpired);
        auto late = api().post("/api/x.php", orderedJsonObject({{"a", 1}}), "application/json");
        // The request must have reached the server before the generation advances; otherwise it
        // could be sent in the new generation and its 401 would count.
        QTRY_COMPARE(m_server->requestsTo("/api/x.php").size(), 1);
        m_container->read(sessionGenerationProvider)->advance();

        // Capturing starts before the clock releases the held reply, because the log line is
        // written while that reply is handled.
        LogCapture log;
        m_clock->advance(1s);
        QCOMPARE(awaitTask(std::move(late)).statusCode, 401); // the caller still gets its reply
        QCOMPARE(expired.count(), 0);
        QVERIFY(log.has("session: a 401 answering an earlier session was ignored (POST /api/x.php)"));

        // The counterpart: the same 401 to a request sent in the current generation does raise the
        // signal, so the zero above comes from the generation and not from a signal that is never
        // raised.
        QCOMPARE(awaitTask(api().get("/api/x.php")).statusCode, 401);
        QCOMPARE(expired.count(), 1);
    }

    // Covers both outcomes of the status rule: 403 is returned and 500 is thrown, and neither ends
    // the session.
    void otherStatusesDoNotRaiseSessionExpired()
    {
        m_server->handle("/api/x.php", [](const FakeRequest&, FakeServerState&) { return FakeResponse::json(QJsonObject{}, 403); });
        m_server->handle("/api/y.php", [](const FakeRequest&, FakeServerState&) { return FakeResponse::json(QJsonObject{}, 500); });
        QSignalSpy expired(&authEvents(), &AuthEvents::sessionExpired);
        QCOMPARE(awaitTask(api().get("/api/x.php")).statusCode, 403);
        QVERIFY(errorOf(api().get("/api/y.php")));
        QCOMPARE(expired.count(), 0);
    }

    void jsonBodiesAndDecoding()
    {
        // Echoes the parsed body and its content type, so one round trip checks both the encoding
        // of the request and the decoding of the reply. The non-ASCII letter would come back
        // changed if either side used something other than UTF-8.
        m_server->handle("/api/echo.php", [](const FakeRequest& r, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"got", r.json()}, {"type", QString::fromLatin1(r.header("Content-Type"))}});
        });
        const HttpResponse reply =
            awaitTask(api().post("/api/echo.php", orderedJsonObject({{"a", 1}, {"b", "ç"}}), "application/json"));
        const QJsonObject body = reply.json.toObject();
        QCOMPARE(body.value("type").toString(), QString("application/json"));
        // QJsonObject compares by key and value, so this does not check the order in which the
        // keys were sent.
        QCOMPARE(body.value("got").toObject(), (QJsonObject{{"a", 1}, {"b", "ç"}}));
        QCOMPARE(m_server->requests().last().method, QByteArray("POST"));
    }

    void replyDecoding_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // The enum travels through the table as an int and is cast back in replyDecoding().
        QTest::addColumn<int>("responseType");
        QTest::addColumn<QJsonValue>("json");
        const int automatic = int(RequestOptions::ResponseType::Auto);
        const int bytes = int(RequestOptions::ResponseType::Bytes);
        // Undefined stands for "nothing was decoded". It differs from Null, which the row with an
        // empty JSON body expects.
        const QJsonValue undefined(QJsonValue::Undefined);
        QTest::newRow("object") << QByteArray("application/json") << QByteArray(R"({"a":1})") << automatic
                                << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("array, charset") << QByteArray("application/json; charset=utf-8") << QByteArray("[1,2]")
                                        << automatic << QJsonValue(QJsonArray{1, 2});
        // A type with the +json suffix is decoded like application/json.
        QTest::newRow("+json") << QByteArray("application/problem+json") << QByteArray(R"({"a":1})") << automatic
                               << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("scalar") << QByteArray("application/json") << QByteArray("\"ok\"") << automatic << QJsonValue("ok");
        QTest::newRow("empty") << QByteArray("application/json") << QByteArray() << automatic
                               << QJsonValue(QJsonValue::Null);
        // JSON that does not parse is no error for the request: the reply still arrives with its
        // raw body, and only json stays undefined.
        QTest::newRow("broken JSON") << QByteArray("application/json") << QByteArray("{nope") << automatic << undefined;
        // The declared type decides, not the content: this body is valid JSON but is sent as
        // text/html, so it is left alone.
        QTest::newRow("text") << QByteArray("text/html") << QByteArray(R"({"a":1})") << automatic << undefined;
        // Asking for bytes turns decoding off even when the server declares JSON.
        QTest::newRow("bytes asked") << QByteArray("application/json") << QByteArray(R"({"a":1})") << bytes << undefined;
        // A hostile or broken server: the parse refuses, it never recurses without end.
        QTest::newRow("nested 100,000 deep") << QByteArray("application/json") << QByteArray(100000, '[') << automatic
                                             << undefined;
        // The brackets balance here, so the text is refused for its depth and not for being cut
        // short as in the row before.
        QTest::newRow("nested and closed 100,000 deep")
            << QByteArray("application/json") << QByteArray(100000, '[') + QByteArray(100000, ']') << automatic << undefined;
        // A text that is not UTF-8 costs only its bad bytes (each becomes U+FFFD), not the
        // whole reply and every other field in it.
        QTest::newRow("invalid UTF-8 in a text")
            << QByteArray("application/json") << QByteArray("{\"t\":\"a\xff\xfe b\",\"n\":2}") << automatic
            << QJsonValue(QJsonObject{{"t", QStringLiteral("a\uFFFD\uFFFD b")}, {"n", 2}});
        // The lone lead byte is followed by a closing quote. Only that byte may be replaced; were
        // the quote swallowed with it, the string would run on and "ok" would be lost.
        QTest::newRow("cut UTF-8 sequence") << QByteArray("application/json") << QByteArray("[\"\xc3\",\"ok\"]")
                                            << automatic << QJsonValue(QJsonArray{QStringLiteral("\uFFFD"), "ok"});
        // The expected text is made by fromUtf8() from the same bytes, so the row asks for
        // agreement with Qt's decoder and does not fix a number of replacement characters.
        QTest::newRow("encoded surrogate") << QByteArray("application/json") << QByteArray("{\"t\":\"\xed\xa0\x80\"}")
                                           << automatic << QJsonValue(QJsonObject{{"t", QString::fromUtf8("\xed\xa0\x80")}});
        // The explicit length of 5 counts a, NUL, b, U+0007 and U+202E. Without it fromUtf16()
        // would stop at the NUL and expect just "a".
        QTest::newRow("escaped control characters")
            << QByteArray("application/json") << QByteArray(R"({"t":"a\u0000b\u0007\u202e"})") << automatic
            << QJsonValue(QJsonObject{{"t", QString::fromUtf16(u"a\u0000b\u0007\u202e", 5)}});
    }
    void replyDecoding()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, responseType);
        QFETCH(QJsonValue, json);
        m_server->handle("/x", [=](const FakeRequest&, FakeServerState&) { return FakeResponse::text(body, 200, contentType); });
        RequestOptions options;
        options.responseType = RequestOptions::ResponseType(responseType);
        const HttpResponse reply = awaitTask(api().get("/x", {}, options));
        QCOMPARE(reply.json, json);
        // The raw bytes are kept whatever happened to json, so a caller can still read a body that
        // did not decode.
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.text(), QString::fromUtf8(body));
    }

    void queryAndHeaders()
    {
        m_server->handle("/api/get_messages.php", okJson);
        RequestOptions options;
        options.headers = {{"Accept", "*/*"}};
        // The value holds the characters that break a badly encoded query: '+' may be read as a
        // space, '&' and '=' would split the pair, and a bare '%' looks like the start of an
        // escape.
        awaitTask(api().get("/api/get_messages.php", QUrlQuery{{"conversation_id", "7"}, {"q", "c++ a b&c=d%"}}, options));
        const FakeRequest& r = m_server->requests().last();
        QCOMPARE(r.queryValue("conversation_id"), QString("7"));
        QCOMPARE(r.queryValue("q"), QString("c++ a b&c=d%"));
        QCOMPARE(r.header("Accept"), QByteArray("*/*"));

        m_server->handle("/api/upload_chunk.php", okJson);
        RequestOptions part;
        // For a POST the query travels in the options, since the body takes the place that the
        // query has in get(). It must be encoded with the same care.
        part.query = QUrlQuery{{"action", "part"}, {"index", "0"}, {"name", "a+b&c d"}};
        awaitTask(api().post("/api/upload_chunk.php", QByteArray("\x01\x02", 2), "application/octet-stream", part));
        const FakeRequest& upload = m_server->requests().last();
        QCOMPARE(upload.queryValue("action"), QString("part"));
        QCOMPARE(upload.queryValue("name"), QString("a+b&c d"));
        QCOMPARE(upload.body, QByteArray("\x01\x02", 2));
        QCOMPARE(upload.header("Content-Type"), QByteArray("application/octet-stream"));
    }

    // The rule looks at scheme and host only: https is allowed to any named host, http only to
    // loopback, and anything else is refused.
    void plainHttpOnlyOnLoopback_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://chat.example/api" << true;
        QTest::newRow("https ip") << "https://10.0.0.5" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http 127.9.9.9") << "http://127.9.9.9" << true;
        QTest::newRow("http ::1") << "http://[::1]:8080" << true;
        // Host names are case-insensitive, so the odd capitals must not matter.
        QTest::newRow("http localhost") << "http://LocalHost:1" << true;
        QTest::newRow("http remote") << "http://chat.example" << false;
        QTest::newRow("http lan") << "http://192.168.1.2" << false;
        // The host has to equal localhost; beginning with it is not enough.
        QTest::newRow("http localhost lookalike") << "http://localhost.evil.example" << false;
        // Loopback does not excuse another scheme.
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        // https alone is not enough either: the address must name a host.
        QTest::newRow("no host") << "https:///x" << false;
    }
    void plainHttpOnlyOnLoopback()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedServerAddress(QUrl(url)), allowed);
    }

    void plainHttpToARemoteHostIsRefusedBeforeSending()
    {
        // The empty third argument is the list of interceptors, so this client does nothing but
        // send. The refusal comes as the kind Other, apart from the ConnectionError that a failed
        // connection gives.
        ApiClient insecure(QUrl("http://chat.example"), m_clock, {});
        const auto error = errorOf(insecure.get("/api/auth.php"));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::Other);
        QVERIFY(!error->hasResponse());
        // An absolute address is held to the same rule.
        const auto absolute = errorOf(api().get("http://chat.example/uploads/a.png"));
        QVERIFY(absolute);
        QCOMPARE(absolute->kind(), HttpErrorKind::Other);
    }

    void connectionRefusedIsAConnectionError()
    {
        // Listening on port 0 lets the system pick a free port. Closing the probe leaves that port
        // with no listener, so connecting to it is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        ApiClient client(QUrl(QString("http://127.0.0.1:%1").arg(port)), m_clock, {});
        const auto error = errorOf(client.get("/api/x.php"));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::ConnectionError);
        QVERIFY(!error->hasResponse());
    }

    void droppedConnectionIsAConnectionError()
    {
        m_server->injectFault("/api/x.php", {.drop = true});
        const auto error = errorOf(api().get("/api/x.php"));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::ConnectionError);
    }

    void silentServerIsAReceiveTimeout()
    {
        m_server->injectFault("/api/x.php", {.hang = true});
        auto task = api().get("/api/x.php");
        // Waits until the server holds the request, which proves that connecting and sending are
        // over and only the answer is missing.
        QTRY_COMPARE(m_server->heldCount(), 1);
        // Lets pending events on the client's side run before the clock moves. The two advances
        // below add up to exactly the limit, so the receive timer must already be counting.
        QCoreApplication::processEvents();
        // Pins the limit from both sides: one millisecond short of it the task is still pending,
        // and the last millisecond ends it.
        m_clock->advance(ApiClient::kReceiveTimeout - 1ms);
        QVERIFY(!task.isReady());
        m_clock->advance(1ms);
        const auto error = errorOf(std::move(task));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::ReceiveTimeout);
        QVERIFY(!error->hasResponse());
    }

    void stalledTlsHandshakeIsAConnectionTimeout()
    {
        // Accepts the connection and never says a word: no TLS handshake, no request sent.
        QTcpServer mute;
        QVERIFY(mute.listen(QHostAddress::LocalHost));
        // The https address matters: the TCP connection succeeds, so it is the unanswered
        // handshake that has to count towards the connect timeout.
        ApiClient client(QUrl(QString("https://127.0.0.1:%1").arg(mute.serverPort())), m_clock, {});
        auto task = client.get("/api/x.php");
        // Blocks for up to five real seconds until the connection is there; the fake clock has no
        // part in this wait.
        QVERIFY(mute.waitForNewConnection(5000));
        QCoreApplication::processEvents();
        m_clock->advance(ApiClient::kConnectTimeout);
        const auto error = errorOf(std::move(task));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::ConnectionTimeout);
    }

    void stalledUploadIsASendTimeout()
    {
        // Accepts the connection but reads only a little: the body cannot get through.
        QTcpServer slow;
        QVERIFY(slow.listen(QHostAddress::LocalHost));
        QTcpSocket* peer = nullptr;
        connect(&slow, &QTcpServer::newConnection, this, [&] {
            peer = slow.nextPendingConnection();
            // Caps what Qt reads from this socket at 64 KiB. Once that is full nothing drains the
            // kernel's buffers, and the sender is held up.
            peer->setReadBufferSize(64 * 1024);
        });
        ApiClient client(QUrl(QString("http://127.0.0.1:%1").arg(slow.serverPort())), m_clock, {});
        // 64 MiB is far more than the peer's read buffer and the socket buffers take in, so the
        // upload cannot finish.
        auto task = client.post("/api/upload_chunk.php", QByteArray(64 * 1024 * 1024, 'x'), "application/octet-stream");
        // A full read buffer shows that the body is under way, so what expires next is the send
        // limit and not the connect limit. The pointer is null until newConnection has been
        // delivered.
        QTRY_VERIFY(peer && peer->bytesAvailable() >= 64 * 1024);
        QCoreApplication::processEvents();
        m_clock->advance(ApiClient::kSendTimeout);
        const auto error = errorOf(std::move(task));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::SendTimeout);
    }

    void cancelIsTellableFromTimeouts()
    {
        m_server->injectFault("/api/x.php", {.hang = true});
        RequestOptions options;
        // The token is shared with the request through the options. The same options are used
        // again below, when the token is already cancelled.
        options.cancelToken = std::make_shared<CancelToken>();
        auto task = api().get("/api/x.php", {}, options);
        QTRY_COMPARE(m_server->heldCount(), 1);
        options.cancelToken->cancel();
        const auto error = errorOf(std::move(task));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::Cancelled);

        // A request whose token is already cancelled is never sent.
        m_server->clearRequests();
        const auto early = errorOf(api().get("/api/x.php", {}, options));
        QVERIFY(early);
        QCOMPARE(early->kind(), HttpErrorKind::Cancelled);
        QVERIFY(m_server->requests().isEmpty());
        // No timer is left behind by either request.
        QCOMPARE(m_clock->activeTimers(), 0);
    }

    void destroyingTheClientCancelsWhatIsRunning()
    {
        m_server->injectFault("/api/x.php", {.hang = true});
        // The test needs a client that it can destroy itself. The empty list has to be spelled out
        // because make_unique cannot deduce a type from bare braces.
        auto client = std::make_unique<ApiClient>(m_server->baseUrl(), m_clock, std::vector<std::shared_ptr<HttpInterceptor>>{});
        auto task = client->get("/api/x.php");
        QTRY_COMPARE(m_server->heldCount(), 1);
        // The client goes while its task is still pending. The task must end with an error, or
        // whoever awaits it would wait for good.
        client.reset();
        const auto error = errorOf(std::move(task));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::Cancelled);
    }

    void downloadStreamsTheBodyIntoTheFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("200, large") << 200 << QByteArray("application/octet-stream");
        QTest::newRow("declared JSON is not decoded") << 200 << QByteArray("application/json");
        QTest::newRow("a refusal's body too") << 404 << QByteArray("text/html");
    }
    void downloadStreamsTheBodyIntoTheFile()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        // The size is no multiple of a usual block size, so the last, partial block is tested too.
        // The pattern repeats every 253 bytes, which does not line up with power-of-two blocks, so
        // a lost or swapped block changes the content.
        QByteArray body(3 * 1024 * 1024 + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i % 253);
        m_server->handle("/uploads/chat_images/a.bin", [&](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text(body, status, contentType);
        });
        QTemporaryDir dir;
        const QString target = dir.filePath("a.bin");
        // The file already holds 5 MiB against a download of about 3 MiB; if it were not
        // truncated, old bytes would remain behind the new ones.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5 * 1024 * 1024, 'o')); // longer than the download: truncated
        old.close();

        RequestOptions options;
        options.saveTo = target;
        const HttpResponse reply = awaitTask(api().get("/uploads/chat_images/a.bin", {}, options));
        QCOMPARE(reply.statusCode, status);
        // What goes to the file is not also kept in memory: body stays empty and json undefined,
        // even in the row that declares JSON. Status and headers are filled in as usual.
        QVERIFY(reply.body.isEmpty());
        QVERIFY(reply.json.isUndefined());
        QCOMPARE(reply.headerValues("Content-Length").value(0), QByteArray::number(body.size()));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == body);
    }

    // A body held in memory stops at the cap with a clear error, by the length the reply
    // announced or as soon as more has arrived; a download into a file has no such cap.
    void replyPastTheCapFailsCleanly_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("announced"); // "": the body's own length; "chunked": none
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("fails");
        const qint64 cap = ApiClient::kMaxReplyBytes;
        // The cap itself is still allowed; cap + 1 is the first size that fails.
        QTest::newRow("at the cap") << cap << QByteArray() << false << false;
        QTest::newRow("at the cap, chunked") << cap << QByteArray("chunked") << false << false;
        QTest::newRow("one byte past, announced") << cap + 1 << QByteArray() << false << true;
        QTest::newRow("one byte past, chunked") << cap + 1 << QByteArray("chunked") << false << true;
        // Only 16 bytes follow an announced length of four times the cap, so the failure has to
        // come from the header, as the body never gets near the limit.
        QTest::newRow("announced past, short body") << qint64(16) << QByteArray::number(cap * 4) << false << true;
        QTest::newRow("download past the cap") << cap + 1 << QByteArray("chunked") << true << false;
    }
    void replyPastTheCapFailsCleanly()
    {
        QFETCH(qint64, size);
        QFETCH(QByteArray, announced);
        QFETCH(bool, toFile);
        QFETCH(bool, fails);
        m_server->handle("/api/big.php", [size, announced](const FakeRequest&, FakeServerState&) {
            FakeResponse r = FakeResponse::text(QByteArray(size, 'x'), 200, "application/octet-stream");
            if (announced == "chunked") {
                r.header("Transfer-Encoding", "chunked");
            } else if (!announced.isEmpty()) {
                // Announces a length that differs from the body. The connection is closed after
                // the write because the rest will not come.
                r.header("Content-Length", announced);
                r.closeAfterWrite = true;
            }
            return r;
        });
        QTemporaryDir dir;
        RequestOptions options;
        if (toFile)
            options.saveTo = dir.filePath("big.bin");
        if (!fails) {
            const HttpResponse reply = awaitTask(api().get("/api/big.php", {}, options));
            // With saveTo set the bytes are on disk and reply.body is empty, so the size is taken
            // from the file.
            QCOMPARE(toFile ? QFileInfo(options.saveTo).size() : reply.body.size(), size);
            return;
        }
        const auto error = errorOf(api().get("/api/big.php", {}, options));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::Other);
        QCOMPARE(error->message(), QStringLiteral("the reply is larger than 32 MiB"));
        // The server did answer with 200, but a reply that was cut off is not passed on, not even
        // as part of the error.
        QVERIFY(!error->hasResponse());
    }

    // A reply that never ends is cut at the cap: the client stops reading (the server sees
    // it hang up soon after the cap, so little more than the cap was ever held), and the
    // client goes on answering.
    void endlessReplyIsCutAtTheCapAndTheClientGoesOn()
    {
        // The piece of 256 KiB that the server repeats. Chunked coding announces no total, so only
        // counting what arrives can stop it.
        FakeResponse endless = FakeResponse::text(QByteArray(256 * 1024, 'x'), 200, "application/json");
        endless.header("Transfer-Encoding", "chunked");
        endless.endless = true;
        m_server->handle("/api/endless.php", FakeChatServer::replyWith(endless));
        m_server->handle("/api/ok.php", FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"ok", true}})));

        const auto error = errorOf(api().get("/api/endless.php"));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::Other);
        QCOMPARE(error->message(), QStringLiteral("the reply is larger than 32 MiB"));
        // Drops to zero once the server notices that the client has hung up. The byte counts below
        // are read after that, when they no longer grow.
        QTRY_COMPARE(m_server->endlessStreams(), 0);
        // More than the cap must have been sent, since without an announced length the client
        // cannot tell before that.
        QVERIFY(m_server->endlessBytesSent() > ApiClient::kMaxReplyBytes);
        // Past the cap: no more than the loopback socket's buffers hold.
        QVERIFY2(m_server->endlessBytesSent() < ApiClient::kMaxReplyBytes + 16 * 1024 * 1024,
                 qPrintable(QString::number(m_server->endlessBytesSent())));

        // The same client answers a normal request next, so the aborted reply left it usable.
        QCOMPARE(awaitTask(api().get("/api/ok.php")).json.toObject().value("ok").toBool(), true);
    }

    // A download larger than what may wait for the disk arrives whole and in order.
    void largeDownloadArrivesWhole()
    {
        QByteArray body(12 * 1024 * 1024 + 11, Qt::Uninitialized);
        // Multiplying by 7 steps through all 251 values before repeating, so neighbouring blocks
        // differ and one written out of order is noticed.
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char((i * 7) % 251);
        m_server->handle("/uploads/big.bin", [&](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text(body, 200, "application/octet-stream");
        });
        QTemporaryDir dir;
        RequestOptions options;
        options.saveTo = dir.filePath("big.bin");
        QCOMPARE(awaitTask(api().get("/uploads/big.bin", {}, options)).statusCode, 200);
        QFile saved(options.saveTo);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == body);
    }

    void downloadIntoAFileThatCannotBeOpenedIsNotSent()
    {
        QTemporaryDir dir;
        RequestOptions options;
        // The parent folders do not exist, so opening the file fails. The empty request list below
        // shows that the file is opened before anything is sent.
        options.saveTo = dir.filePath("no/such/folder/a.bin");
        const auto error = errorOf(api().get("/uploads/a.bin", {}, options));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::Other);
        QVERIFY(m_server->requests().isEmpty());
    }

    void downloadThatCannotBeWrittenFails()
    {
        // On Linux this device can be opened but every write to it fails for lack of space, which
        // gives a write error after a successful open. Systems without it skip the test.
        if (!QFile::exists("/dev/full"))
            QSKIP("no device that is always full");
        m_server->handle("/uploads/a.bin", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text(QByteArray(256 * 1024, 'x'), 200, "application/octet-stream");
        });
        RequestOptions options;
        options.saveTo = "/dev/full";
        const auto error = errorOf(api().get("/uploads/a.bin", {}, options));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::Other);
        // The server's 200 does not count once the body could not be stored: the error carries no
        // response.
        QVERIFY(!error->hasResponse());
    }

    void cutDownloadIsAConnectionError()
    {
        m_server->handle("/uploads/a.bin", [](const FakeRequest&, FakeServerState&) {
            FakeResponse r = FakeResponse::text(QByteArray(1000, 'x'), 200, "application/octet-stream");
            // Announces 2000 bytes, sends 1000 and closes, so the transfer ends halfway through
            // the promised body.
            r.header("Content-Length", "2000");
            r.closeAfterWrite = true;
            return r;
        });
        QTemporaryDir dir;
        RequestOptions options;
        options.saveTo = dir.filePath("a.bin");
        const auto error = errorOf(api().get("/uploads/a.bin", {}, options));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::ConnectionError);
        // What arrived is gone by the time the error does: the writer removed it.
        QVERIFY(!QFileInfo::exists(options.saveTo));
    }

    void untrustedCertificateIsABadCertificate()
    {
        QSslServer tls;
        // No authority that the client knows has signed this certificate, so the handshake fails
        // and no HTTP reply is needed. The failure has its own kind, apart from ConnectionError.
        tls.setSslConfiguration(selfSignedServerTls());
        QVERIFY(tls.listen(QHostAddress::LocalHost));
        ApiClient client(QUrl(QString("https://127.0.0.1:%1").arg(tls.serverPort())), m_clock, {});
        const auto error = errorOf(client.get("/api/x.php"));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::BadCertificate);
    }

    void redirectsAreFollowedWithCookiesPerHop()
    {
        // The cookie is set by the redirect itself. It has to be in the jar before the next hop is
        // sent, or /new would not receive it.
        m_server->handle("/old", [](const FakeRequest&, FakeServerState&) {
            FakeResponse r = FakeResponse::text("", 302);
            r.header("Location", "/new").setCookie("hop=1; Path=/");
            return r;
        });
        m_server->handle("/new", okJson);
        const HttpResponse reply =
            awaitTask(api().post("/old", orderedJsonObject({{"password", "x"}}), "application/json"));
        QCOMPARE(reply.statusCode, 200);
        const FakeRequest landed = m_server->requests().last();
        QCOMPARE(landed.path, QString("/new"));
        QCOMPARE(landed.method, QByteArray("GET")); // a POST answered by 302 is re-sent as GET
        // The first body holds a password; switching to GET means that it is not sent on to the
        // new address.
        QVERIFY(landed.body.isEmpty());
        QCOMPARE(landed.header("Cookie"), QByteArray("hop=1"));
    }

    void redirectToAnotherHostDoesNotCarryCookies()
    {
        // The cookie names no domain, so it belongs only to the host in baseUrl().
        jar().store(QNetworkCookie::parseCookies("sid=secret; Path=/"), m_server->baseUrl());
        // The same server and port under the name localhost: the second hop lands in the same
        // request log, yet it counts as another host.
        const QByteArray elsewhere = QString("http://localhost:%1/new").arg(m_server->port()).toLatin1();
        m_server->handle("/old", [=](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text("", 307).header("Location", elsewhere);
        });
        m_server->handle("/new", okJson);
        QCOMPARE(awaitTask(api().get("/old")).statusCode, 200);
        const QList<FakeRequest> log = m_server->requests();
        // Both hops must have arrived; only then does the missing cookie on the second one say
        // anything.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].header("Cookie"), QByteArray("sid=secret"));
        QVERIFY(!log[1].hasHeader("Cookie"));
    }

    void unsafeRedirectIsNotFollowed()
    {
        m_server->handle("/old", [](const FakeRequest&, FakeServerState&) {
            // Plain http to a remote host is what isAllowedServerAddress() refuses. The target is
            // checked on each redirect as well as on the first address.
            return FakeResponse::text("", 302).header("Location", "http://chat.example/new");
        });
        const HttpResponse reply = awaitTask(api().get("/old"));
        // The caller gets the 302 as an ordinary reply, not an error.
        QCOMPARE(reply.statusCode, 302);
        QCOMPARE(m_server->requests().size(), 1);
    }

    void providerWatchesTheCookieJar()
    {
        ApiClient* first = &api();
        // Repeated reads give the same client, so its state is shared by its users.
        QCOMPARE(&api(), first);
        // The client is built on the cookie jar. Invalidating the jar's provider must drop the
        // client too, or it would go on using the old jar.
        m_container->invalidate(cookieJarProvider);
        QVERIFY(!m_container->exists(sessionlessApiClientProvider));
    }

    void cookieJarProviderMustBeInstalledFirst()
    {
        // A container without the rig's set-up, so the cookie jar provider still has its default,
        // which throws.
        ProviderContainer bare;
        try {
            bare.read(cookieJarProvider);
            // Reached only if the read succeeds; QFAIL records the failure and leaves the
            // function.
            QFAIL("reading the provider before start-up should fail");
        } catch (const std::logic_error& error) {
            QVERIFY(QString(error.what()).contains("before start-up replaced its value"));
        }
    }
};

// The moc include below is needed because a Q_OBJECT class is declared in this .cpp and not in a
// header; without it the class would lack its meta-object code and fail to link.
KOVA_TEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
