/*
 * Tests the fake server's WebSocket side: who may connect, how pushed events are numbered, what a
 * returning client is sent again, and how pings, faults, drops and raw frames behave. A small
 * client type records each text message, and the tests compare that record with the server's own
 * state. Each test starts with a new server that has one usable and one blocked session, so
 * sequence numbers begin at 1. Tests wait for the greeting "ws:ready" before counting further
 * messages, because it takes a place in the client's record.
 */
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_ws_endpoints.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// A bare WebSocket client that keeps every text message it receives.
struct Peer {
    QWebSocket socket;
    QList<QJsonObject> received;
    // Set by the first socket error and not cleared again, so a peer is meant for a single
    // connection attempt.
    bool failed = false;

    Peer()
    {
        // Text that isn't a JSON object is kept as an empty object, so the size of the list still
        // equals the number of text messages. The lambda may hold `this` because a QWebSocket
        // can't be copied or moved, and so neither can a Peer.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            received << QJsonDocument::fromJson(text.toUtf8()).object();
        });
        // The overload has to be named because QWebSocket has both a getter and a signal called
        // error.
        QObject::connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [this](QAbstractSocket::SocketError) { failed = true; });
    }
    void open(const QUrl& url, const QByteArray& cookie)
    {
        QNetworkRequest request(url);
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        socket.open(request);
    }
    // Messages name themselves under "event" or under "type"; the first is preferred. A pong, for
    // example, has only the second.
    QStringList names() const
    {
        QStringList out;
        for (const QJsonObject& event : received)
            out << (event.contains("event") ? event.value("event").toString() : event.value("type").toString());
        return out;
    }
};

// Adds the last sequence number the client has seen, for example since_seq=1. Without a value the
// address stays as it is, which stands for a client that has no number yet.
QUrl withSince(QUrl url, std::optional<qint64> since)
{
    if (since)
        url.setQuery(QString("since_seq=%1").arg(*since));
    return url;
}

} // namespace

class TestFakeWsEndpoints : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeChatServer> m_server;

    // On the new server of a test these events get the sequence numbers 1 to 3, equal to their
    // ids.
    void pushThree()
    {
        for (int i = 1; i <= 3; ++i)
            pushWsEvent(*m_server, QJsonObject{{"event", "message:new"}, {"data", QJsonObject{{"id", i}}}});
    }

private slots:
    void initTestCase()
    {
        // Every refused handshake makes the HTTP server warn; the refusals are the point here.
        QLoggingCategory::setFilterRules("qt.httpserver.warning=false");
    }
    void init()
    {
        m_clock = std::make_shared<FakeClock>(1700000000000000);
        m_server = std::make_unique<FakeChatServer>(m_clock);
        QVERIFY(m_server->start() != 0);
        FakeAuthState& auth = m_server->state().auth;
        auth.addAccount(FakeAccount{.name = "Ana", .password = "x"});
        auth.addAccount(FakeAccount{.name = "bia", .password = "x", .standing = FakeAccount::Standing::Blocked});
        // The session says "ana" while the account is called "Ana": the server must match the two
        // regardless of case.
        auth.sessions.insert("good", "ana");
        auth.sessions.insert("blocked", "bia");
    }
    void cleanup() { m_server.reset(); }

    void handshakeNeedsASignedInSession_data()
    {
        QTest::addColumn<QByteArray>("cookie");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no cookie") << QByteArray() << false;
        QTest::newRow("unknown session") << QByteArray("kova_sid=stale") << false;
        QTest::newRow("other cookie only") << QByteArray("lang=pt") << false;
        // This session exists and is refused because of its account's standing.
        QTest::newRow("blocked account") << QByteArray("kova_sid=blocked") << false;
        // The session cookie comes second here, so the server has to find it among others.
        QTest::newRow("signed-in session") << QByteArray("lang=pt; kova_sid=good") << true;
    }
    void handshakeNeedsASignedInSession()
    {
        QFETCH(QByteArray, cookie);
        QFETCH(bool, accepted);
        Peer peer;
        QSignalSpy connected(&peer.socket, &QWebSocket::connected);
        peer.open(m_server->webSocketUrl(), cookie);
        if (accepted) {
            QTRY_COMPARE(connected.count(), 1);
            QTRY_COMPARE(peer.names(), QStringList{"ws:ready"});
        } else {
            // A refused handshake reaches the client as a socket error whose text carries the HTTP
            // status.
            QTRY_VERIFY(peer.failed);
            QVERIFY(peer.socket.errorString().contains("403"));
            QCOMPARE(connected.count(), 0);
        }
        // Refused attempts are recorded too, in the handshake times and in the request log. The
        // fake clock has not moved, so the recorded time equals the present one.
        QCOMPARE(m_server->state().ws.handshakeTimesMs, QList<qint64>{m_clock->nowMs()});
        QCOMPARE(m_server->requestsTo("/ws").size(), 1);
    }

    void pushedEventsAreNumberedAndSentToEveryConnection()
    {
        Peer first, second;
        first.open(m_server->webSocketUrl(), "kova_sid=good");
        second.open(m_server->webSocketUrl(), "kova_sid=good");
        // Both connections must be in place before anything is pushed, so that each client
        // receives the two events live.
        QTRY_COMPARE(m_server->webSockets().size(), 2);
        QTRY_COMPARE(first.received.size(), 1); // ws:ready
        QTRY_COMPARE(second.received.size(), 1);

        // The number goes into the "data" object when the event has one. The next event has none
        // and gets it at the top level.
        const QJsonObject inData = pushWsEvent(*m_server, QJsonObject{{"event", "message:new"}, {"data", QJsonObject{{"id", 7}}}});
        const QJsonObject atTop = pushWsEvent(*m_server, QJsonObject{{"type", "reaction:update"}});
        QCOMPARE(inData.value("data").toObject().value("_seq").toInteger(), 1);
        QVERIFY(!inData.contains("_seq"));
        QCOMPARE(atTop.value("_seq").toInteger(), 2);

        // Three messages: the greeting and the two events.
        QTRY_COMPARE(first.received.size(), 3);
        QTRY_COMPARE(second.received.size(), 3);
        QCOMPARE(first.received.at(1), inData);
        QCOMPARE(second.received.at(2), atTop);
        QCOMPARE(m_server->state().ws.lastSeq, 2);
    }

    // The server has sent events 1 to 3. A client that names its last number gets the later ones,
    // and "gap" tells it whether something it missed could not be sent. A replay limit of -1 sets
    // no bound.
    void reconnectingClientGetsWhatItMissed_data()
    {
        QTest::addColumn<std::optional<qint64>>("since");
        QTest::addColumn<int>("replayLimit");
        QTest::addColumn<QList<qint64>>("replayed");
        QTest::addColumn<bool>("gap");
        QTest::addColumn<int>("forgotten"); // the oldest events no longer on record at all
        // Without a number the server can't tell what was missed, so it sends nothing again and
        // reports a gap.
        QTest::newRow("no sequence number") << std::optional<qint64>() << -1 << QList<qint64>{} << true << 0;
        QTest::newRow("missed two") << std::optional<qint64>(1) << -1 << QList<qint64>{2, 3} << false << 0;
        QTest::newRow("missed nothing") << std::optional<qint64>(3) << -1 << QList<qint64>{} << false << 0;
        // Events 2 and 3 were missed but just one may be replayed: the newest is sent, and the
        // lost 2 makes it a gap.
        QTest::newRow("missed more than is kept") << std::optional<qint64>(1) << 1 << QList<qint64>{3} << true << 0;
        // Number 9 is beyond the server's last, 3, so the client's count can't belong to this
        // server's events.
        QTest::newRow("ahead of the server") << std::optional<qint64>(9) << -1 << QList<qint64>{} << true << 0;
        QTest::newRow("missed some no longer on record") << std::optional<qint64>(1) << -1 << QList<qint64>{3} << true << 2;
        // The record is empty, yet the gap is noticed: the last number is still 3, and the client
        // stopped at 1.
        QTest::newRow("missed all, none on record") << std::optional<qint64>(1) << -1 << QList<qint64>{} << true << 3;
        // Events 1 and 2 are gone, but this client had seen both. The one it lacks, 3, is still
        // there, so nothing is missing.
        QTest::newRow("missed none of those forgotten") << std::optional<qint64>(2) << -1 << QList<qint64>{3} << false << 2;
    }
    void reconnectingClientGetsWhatItMissed()
    {
        QFETCH(std::optional<qint64>, since);
        QFETCH(int, replayLimit);
        QFETCH(QList<qint64>, replayed);
        QFETCH(bool, gap);
        QFETCH(int, forgotten);
        pushThree();
        m_server->state().ws.replayLimit = replayLimit;
        // Takes away the oldest events without touching lastSeq, as if the record had been
        // shortened.
        m_server->state().ws.events.remove(0, forgotten);

        Peer peer;
        peer.open(withSince(m_server->webSocketUrl(), since), "kova_sid=good");
        // One more than the replayed events, for the greeting, which comes last and closes the
        // replay.
        QTRY_COMPARE(peer.received.size(), replayed.size() + 1);
        for (qsizetype i = 0; i < replayed.size(); ++i) {
            const QJsonObject& event = peer.received.at(i);
            QCOMPARE(event.value("data").toObject().value("_seq").toInteger(), replayed.at(i));
            // The mark lets a client tell a repeated event from a live one.
            QCOMPARE(event.value("_replay"), QJsonValue(true));
        }
        QCOMPARE(peer.received.last(),
                 (QJsonObject{{"event", "ws:ready"}, {"data", QJsonObject{{"gap", gap}}}}));
    }

    void pingsAreCountedAndAnswered()
    {
        Peer peer;
        peer.open(m_server->webSocketUrl(), "kova_sid=good");
        QTRY_COMPARE(peer.received.size(), 1);
        // Moves the time away from that of the handshake, so the recorded ping time must have been
        // taken when the ping came.
        m_clock->advance(5s);
        peer.socket.sendTextMessage(R"({"type":"ping"})");
        // A second frame that isn't a ping: it is recorded among the received frames but neither
        // counted as a ping nor answered.
        peer.socket.sendTextMessage(R"({"type":"other"})");
        QTRY_COMPARE(m_server->state().ws.framesReceived.size(), 2);
        QTRY_COMPARE(peer.names(), (QStringList{"ws:ready", "pong"}));
        QCOMPARE(m_server->state().ws.pings, 1);
        QCOMPARE(m_server->state().ws.pingTimesMs, QList<qint64>{m_clock->nowMs()});
    }

    void faultsApplyToHandshakes()
    {
        // A status refuses, even with a good session, as many times as asked.
        m_server->injectFault("/ws", {.status = 503, .times = 1});
        {
            // Each step has its own block and a fault good for one handshake, so neither the
            // client nor the fault reaches into the next step.
            Peer peer;
            peer.open(m_server->webSocketUrl(), "kova_sid=good");
            QTRY_VERIFY(peer.failed);
            QVERIFY(peer.socket.errorString().contains("503"));
        }
        // A hanging handshake stays unanswered until the test lets it go.
        m_server->injectFault("/ws", {.hang = true, .times = 1});
        {
            Peer peer;
            QSignalSpy gone(&peer.socket, &QWebSocket::disconnected);
            peer.open(m_server->webSocketUrl(), "kova_sid=good");
            // The held count shows that the request has arrived. The client must still be
            // connecting at that point, which tells a hang from a refusal.
            QTRY_COMPARE(m_server->heldCount(), 1);
            QCOMPARE(peer.socket.state(), QAbstractSocket::ConnectingState);
            m_server->dropHeld();
            QTRY_COMPARE(gone.count(), 1);
        }
        // A dropped handshake ends the connection at once.
        m_server->injectFault("/ws", {.drop = true, .times = 1});
        {
            Peer peer;
            QSignalSpy gone(&peer.socket, &QWebSocket::disconnected);
            peer.open(m_server->webSocketUrl(), "kova_sid=good");
            QTRY_COMPARE(gone.count(), 1);
        }
        // All three attempts count as handshakes, though none of them was completed.
        QCOMPARE(m_server->state().ws.handshakeTimesMs.size(), 3);
    }

    void connectionsCanBeDroppedOrClosed()
    {
        Peer dropped, closed;
        QSignalSpy droppedGone(&dropped.socket, &QWebSocket::disconnected);
        QSignalSpy closedGone(&closed.socket, &QWebSocket::disconnected);
        dropped.open(m_server->webSocketUrl(), "kova_sid=good");
        // Waits for the server to list the connection, so that there is one to drop.
        QTRY_COMPARE(m_server->webSockets().size(), 1);
        dropWebSockets(*m_server);
        QTRY_COMPARE(droppedGone.count(), 1);

        closed.open(m_server->webSocketUrl(), "kova_sid=good");
        QTRY_COMPARE(m_server->webSockets().size(), 1);
        closeWebSockets(*m_server, QWebSocketProtocol::CloseCodeGoingAway);
        QTRY_COMPARE(closedGone.count(), 1);
        // The code chosen by the server has to arrive at the client.
        QCOMPARE(closed.socket.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
        QTRY_VERIFY(m_server->webSockets().isEmpty());
    }

    void rawFramesGoOutAsGiven()
    {
        Peer peer;
        QSignalSpy binary(&peer.socket, &QWebSocket::binaryMessageReceived);
        peer.open(m_server->webSocketUrl(), "kova_sid=good");
        QTRY_COMPARE(peer.received.size(), 1);
        // The bytes are not valid UTF-8, so they could not travel as a text frame; the last
        // argument asks for a binary one. The length is given so that exactly two bytes are sent.
        sendWsFrame(*m_server, QByteArray("\xff\xfe", 2), true);
        sendWsFrame(*m_server, QJsonObject{{"event", "ws:ready"}, {"data", QJsonObject{{"gap", false}}}});
        QTRY_COMPARE(binary.count(), 1);
        QCOMPARE(binary.first().first().toByteArray(), QByteArray("\xff\xfe", 2));
        QTRY_COMPARE(peer.received.size(), 2);
        // Unlike pushWsEvent(), this call adds no number and leaves the counter alone, so a test
        // can send frames outside the sequence.
        QVERIFY(!peer.received.last().value("data").toObject().contains("_seq"));
        QCOMPARE(m_server->state().ws.lastSeq, 0);
    }
};

KOVA_TEST_GUILESS_MAIN(TestFakeWsEndpoints)
#include "tst_fake_ws_endpoints.moc"
