/*
 * Checks call signalling and the ICE server lookup against a fake chat server, from reading JSON
 * to the exact bytes sent. Tests take both services from the rig's container, prepare calls,
 * signals or a fixed reply on the server, then await a task and check its outcome or the recorded
 * request. Both services use /api/call.php, so a reply set there answers whichever of them asks. A
 * failed poll or send surfaces as an AppException, which appFailureOf() turns into a comparable
 * message, while a failed ICE fetch yields the fallback list.
 */
#include "core/errors/app_exception.h"
#include "features/calls/data/calls_providers.h"
#include "features/calls/data/mesh_signal_payloads.h"
#include "support/fake_server/fake_call_signal_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;

namespace {

/// A signal's payload as the engine hands it over; none for a "pronto".
using Payload = std::optional<OrderedJsonMembers>;

/// The AppException a task fails with: its message, or absent when it failed otherwise or
/// not at all.
template <typename T>
std::optional<QString> appFailureOf(QCoro::Task<T> task)
{
    try {
        // A result, if there is one, is dropped: only the way the task fails matters here.
        awaitTask(std::move(task));
    } catch (const AppException& e) {
        return e.message();
    } catch (...) {
    }
    // Reached on success and on any other exception, so a comparison with an expected message
    // fails in both cases.
    return std::nullopt;
}

} // namespace

// Lets the optional payload be stored in a test data column. It has to stand outside the unnamed
// namespace and before the first addColumn<Payload>().
Q_DECLARE_METATYPE(Payload)

// Call signalling and the ICE server list against the fake chat server: what is sent, how
// replies are read, and which failures reach the caller.
class TestCallSignaling : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;

    FakeChatServer& server() { return *m_rig->server; }
    CallSignaling& signaling() { return *m_rig->container->read(callSignalingProvider); }
    IceConfigApi& ice() { return *m_rig->container->read(iceConfigApiProvider); }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        // The signals sent in these tests go out as ana, and the poll reads those addressed to
        // her.
        server().state().actingUser = "ana";
    }
    void cleanup() { m_rig.reset(); }

    // --- Signals as read ----------------------------------------------------------------------

    void signalFromJson_data()
    {
        QTest::addColumn<QJsonValue>("signalId");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << QJsonValue(17) << qint64(17);
        // Digits in a text are accepted here, but the whole text must be a number: "17a" gives 0,
        // not 17.
        QTest::newRow("numeric text") << QJsonValue("17") << qint64(17);
        QTest::newRow("text with letters") << QJsonValue("17a") << qint64(0);
        QTest::newRow("fraction truncated") << QJsonValue(17.9) << qint64(17);
        QTest::newRow("null") << QJsonValue() << qint64(0);
        // An unusable id reads as 0 and does not throw, so one odd field does not cost the rest of
        // the signal.
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << qint64(0);
    }
    void signalFromJson()
    {
        QFETCH(QJsonValue, signalId);
        QFETCH(qint64, expected);
        // The call id is given as text to show that it is read as leniently as the signal id. The
        // sender is left out and must come back as an empty string.
        const CallSignal signal = CallSignal::fromJson(QJsonObject{{"sinal_id", signalId}, {"chamada_id", "9"}, {"tipo", "offer"}});
        QCOMPARE(signal.signalId, expected);
        QCOMPARE(signal.callId, qint64(9));
        QCOMPARE(signal.sender, QString());
        QCOMPARE(signal.kind, QString("offer"));
    }

    void fromWsEvent_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<bool>("gives");
        // Valid data shared by three of the rows, so that only the envelope around it decides
        // whether a signal comes out.
        const QJsonObject data{{"chamada_id", 1}, {"de", "bruno"}, {"tipo", "pronto"}};
        QTest::newRow("named under event") << QJsonObject{{"event", "chamada:sinal"}, {"data", data}} << true;
        // The event's name is looked up under "event" alone; the same name under "type" gives
        // nothing.
        QTest::newRow("named under type only") << QJsonObject{{"type", "chamada:sinal"}, {"data", data}} << false;
        QTest::newRow("data not a map") << QJsonObject{{"event", "chamada:sinal"}, {"data", "x"}} << false;
        QTest::newRow("another event") << QJsonObject{{"event", "chamada:encerrada"}, {"data", data}} << false;
    }
    void fromWsEvent()
    {
        QFETCH(QJsonObject, event);
        QFETCH(bool, gives);
        const std::optional<CallSignal> signal = CallSignaling::fromWsEvent(event);
        QCOMPARE(signal.has_value(), gives);
        // Safe to dereference, as the comparison above has already ended the test if has_value()
        // differs from gives.
        if (gives)
            QCOMPARE(signal->sender, QString("bruno"));
    }

    // --- send and poll ----------------------------------------------------------------------------

    // The body's bytes: its keys in the server's order, and the engine's payloads inside it
    // in theirs (QJsonObject would sort both).
    void sendPostsOneSignal_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Payload>("payload");
        QTest::addColumn<QByteArray>("body");
        // A missing payload is written as an explicit null and the key is not left out.
        QTest::newRow("ready, no payload")
            << "pronto" << Payload() << QByteArray(R"({"acao":"sinalizar","chamada_id":5,"para":"bruno","tipo":"pronto","payload":null})");
        // Sorted keys would put sdp before type, so this row shows that the payload's own order
        // survives inside the body.
        QTest::newRow("offer") << "offer" << Payload(MeshSignalPayloads::descriptionPayload({"offer", "v=0"}))
                               << QByteArray(R"({"acao":"sinalizar","chamada_id":5,"para":"bruno","tipo":"offer",)"
                                             R"("payload":{"type":"offer","sdp":"v=0"}})");
        // Here sorting would swap the last two keys, since the capital L in sdpMLineIndex comes
        // before the i in sdpMid.
        const RtcIceCandidate candidate{QString("candidate:1 1 UDP 1 10.0.0.2 4 typ host"), QString("0"), 0};
        QTest::newRow("candidate")
            << "candidate" << Payload(MeshSignalPayloads::candidatePayload(candidate))
            << QByteArray(R"({"acao":"sinalizar","chamada_id":5,"para":"bruno","tipo":"candidate",)"
                          R"("payload":{"candidate":"candidate:1 1 UDP 1 10.0.0.2 4 typ host","sdpMid":"0","sdpMLineIndex":0}})");
    }
    void sendPostsOneSignal()
    {
        QFETCH(QString, type);
        QFETCH(Payload, payload);
        QFETCH(QByteArray, body);
        // No reply is set in this test, so the call is placed on the server for its own endpoint
        // to find.
        server().state().calls.insert(5, QJsonObject{{"id", 5}});
        awaitTask(signaling().send(5, "bruno", payload, type));
        const FakeRequest sent = server().requestsTo("/api/call.php").last();
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // Shows that the server accepted and logged the signal, beyond having received the
        // request.
        QCOMPARE(server().state().callSignals.signalLog.size(), 1);
    }

    void pollReadsTheSignalsAfterTheLastSeen()
    {
        server().state().calls.insert(5, QJsonObject{{"id", 5}});
        awaitTask(signaling().send(5, "bruno", std::nullopt, "pronto"));
        const QList<CallSignal> none = awaitTask(signaling().poll(5, 0));
        // The signal just sent is addressed to bruno, so ana's poll does not return it even when
        // asking from 0.
        QVERIFY(none.isEmpty());
        addFakeCallSignal(server().state(), 5, "bruno", "ana", "offer", QJsonObject{{"sdp", "s"}, {"type", "offer"}});
        // Ids are shared by both directions of the call: ana's own signal took 1 and bruno's offer
        // gets 2. Asking for what follows 1 therefore returns just the offer.
        const QList<CallSignal> got = awaitTask(signaling().poll(5, 1));
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().signalId, qint64(2));
        QCOMPARE(got.first().payload.toObject().value("sdp").toString(), QString("s"));
        const FakeRequest poll = server().requestsTo("/api/call.php").last();
        QCOMPARE(poll.queryValue("acao"), QString("sinais"));
        QCOMPARE(poll.queryValue("desde"), QString("1"));
    }

    void pollReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        // "-" marks a row that must succeed. An empty string cannot do that, because it is itself
        // an expected message in the row with status 500.
        QTest::addColumn<QString>("failure");
        const QByteArray one = R"({"sinal_id": 3, "de": "bruno", "tipo": "pronto"})";
        // The number 4 is not an object and is skipped, which leaves one signal.
        QTest::newRow("a list") << QByteArray(R"({"sinais": [)" + one + R"(, 4]})") << 200 << 1 << QString("-");
        // A wrong type under sinais, or a reply that is a list, reads as no signals and not as a
        // failure.
        QTest::newRow("sinais is a text") << QByteArray(R"({"sinais": "x"})") << 200 << 0 << QString("-");
        QTest::newRow("reply is a list") << QByteArray("[1, 2]") << 200 << 0 << QString("-");
        QTest::newRow("empty error is no error") << QByteArray(R"({"error": "", "sinais": [)" + one + "]}") << 200 << 1
                                                 << QString("-");
        QTest::newRow("an error text") << QByteArray(R"({"error": "Sem acesso."})") << 403 << 0 << QString("Sem acesso.");
        // The same empty error passes with status 200 above. With a 500 the status makes it a
        // failure, and the empty text becomes the message.
        QTest::newRow("status 500 with an empty error") << QByteArray(R"({"error": "", "sinais": []})") << 500 << 0 << QString("");
        // The body is not JSON, so there is no error text to take and the general network message
        // is used.
        QTest::newRow("status 500 without error") << QByteArray("oops") << 502 << 0 << QString("Falha de rede.");
    }
    void pollReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, count);
        QFETCH(QString, failure);
        // Sent as raw bytes and not through a JSON type, so that a body such as "oops" can be
        // served under a JSON content type.
        server().handle("/api/call.php", FakeChatServer::replyWith(FakeResponse::text(body, status, "application/json")));
        if (failure == "-") {
            QCOMPARE(awaitTask(signaling().poll(1, 0)).size(), count);
            // Passes if nothing is thrown: send() judges replies by the same rules as poll(), and
            // the failing branch expects the same message from both.
            awaitTask(signaling().send(1, "bruno", std::nullopt, "pronto"));
        } else {
            QCOMPARE(appFailureOf(signaling().poll(1, 0)), std::optional<QString>(failure));
            QCOMPARE(appFailureOf(signaling().send(1, "bruno", std::nullopt, "pronto")), std::optional<QString>(failure));
        }
    }

    // --- ICE servers ------------------------------------------------------------------------------

    void iceFetch_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("empty list") << QByteArray(R"({"iceServers": []})") << true;
        // Neither element is a server, so the list ends up empty and is treated like the empty
        // list above it.
        QTest::newRow("list of numbers") << QByteArray(R"({"iceServers": [1, 2]})") << true;
        QTest::newRow("not a list") << QByteArray(R"({"iceServers": "stun:x"})") << true;
        QTest::newRow("not a map") << QByteArray("[]") << true;
        QTest::newRow("server error") << QByteArray(R"({"error": "x"})") << true;
        // The 7 is dropped and the one real server is enough to avoid the fallback. Its empty
        // username is there to show that it becomes absent.
        QTest::newRow("one server") << QByteArray(R"({"iceServers": [{"urls": "turn:t:3478", "username": "", "credential": "c"}, 7]})")
                                    << false;
    }
    void iceFetch()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, fallback);
        server().handle("/api/call.php", FakeChatServer::replyWith(FakeResponse::text(body, 200, "application/json")));
        const QList<IceServer> servers = awaitTask(ice().fetch());
        if (fallback) {
            QVERIFY(servers == IceServer::fallback());
            // Pins the shape of the fallback as well, since the comparison above would still pass
            // if fallback() itself returned an empty list.
            QCOMPARE(servers.size(), 1);
            QCOMPARE(servers.first().urls.size(), 2);
            for (const QString& url : servers.first().urls)
                QVERIFY(url.startsWith("stun:") && url.endsWith(":19302"));
        } else {
            QCOMPARE(servers.size(), 1);
            QCOMPARE(servers.first().urls, QStringList{"turn:t:3478"});
            QCOMPARE(servers.first().username, std::nullopt);
            QCOMPARE(servers.first().credential, std::optional<QString>("c"));
            // The absent username is left out of the JSON, and urls is written as a list although
            // it arrived as a single text.
            QCOMPARE(servers.first().toJson(), (QJsonObject{{"urls", QJsonArray{"turn:t:3478"}}, {"credential", "c"}}));
        }
    }

    void iceFetchTimesOutToFallback()
    {
        server().injectFault("/api/call.php", FakeChatServer::Fault{.hang = true});
        auto fetching = ice().fetch();
        // The clock may move only once the request is held at the server. Advanced earlier, it
        // could pass before the fetch had started its timeout.
        QTRY_COMPARE(server().heldCount(), 1);
        // Moves the rig's clock, so the test does not really wait. The fetch must have given up by
        // 31 seconds.
        m_rig->clock->advance(31s);
        QVERIFY(awaitTask(std::move(fetching)) == IceServer::fallback());
    }

    void iceServerUrls_data()
    {
        QTest::addColumn<QJsonValue>("urls");
        QTest::addColumn<QStringList>("expected");
        // Inside a list a null is skipped and the number 5 becomes the text "5", while a lone
        // number in place of the list gives no urls at all.
        QTest::newRow("list, nulls skipped") << QJsonValue(QJsonArray{"stun:a", QJsonValue(), 5}) << QStringList{"stun:a", "5"};
        QTest::newRow("one text") << QJsonValue("stun:b") << QStringList{"stun:b"};
        QTest::newRow("anything else") << QJsonValue(3) << QStringList{};
    }
    void iceServerUrls()
    {
        QFETCH(QJsonValue, urls);
        QFETCH(QStringList, expected);
        const IceServer server = IceServer::fromJson(QJsonObject{{"urls", urls}, {"username", "u"}});
        QCOMPARE(server.urls, expected);
        QCOMPARE(server.username, std::optional<QString>("u"));
        // The key is missing from the input, and the result is absent, not an empty string.
        QCOMPARE(server.credential, std::nullopt);
    }
};

KOVA_TEST_GUILESS_MAIN(TestCallSignaling)
#include "tst_call_signaling.moc"
