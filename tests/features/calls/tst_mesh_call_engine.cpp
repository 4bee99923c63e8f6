/*
 * Runs one call engine against a fake server, a clock moved by hand and a scripted WebRTC stack
 * that records what is asked of it. A test stores a call on the server and starts it as one user.
 * It then feeds signals in through the server's log and a poll, or hands them straight to the
 * engine. Results are read in three places: the server's signal log, the stack's connections and
 * streams, and the engine's own state. Polls and time limits move only when the test advances the
 * clock, so a spy has to exist before the step it watches.
 */
#include "features/calls/data/call_signaling.h"
#include "features/calls/data/calls_providers.h"
#include "features/calls/data/webrtc_call_service_provider.h"
#include "platform/webrtc/web_rtc_stack_provider.h"
#include "services/session/session_providers.h"
#include "support/fake_server/fake_call_signal_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_web_rtc_stack.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Builds a running call in which all the listed users have accepted. Tests that need another state
// change the JSON afterwards, as endsWhenServerSaysSo does with "estado".
QJsonObject engineCallJson(qint64 id, const QString& initiator, const QStringList& users, const QString& mode = "audio")
{
    QJsonArray participants;
    for (const QString& user : users)
        participants.append(QJsonObject{{"usuario", user}, {"estado", "aceito"}});
    return QJsonObject{{"id", id},
                       {"conversation_id", 3},
                       {"modo", mode},
                       {"estado", "em_curso"},
                       {"iniciado_por", initiator},
                       {"participantes", participants}};
}

} // namespace

// The call engine's rules on a scripted WebRTC stack, with its signalling through the fake
// chat server: who offers to whom, the poll cursor, de-duplication, "pronto", participant
// changes, teardown and its bounds, and who may reach the engine at all.
class TestMeshCallEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    // Shared with the container, so a test can set gates, hangs and failures on the same object
    // the engine is using.
    std::shared_ptr<FakeWebRtcStack> m_stack;

    FakeServerState& state() { return m_rig->server->state(); }
    MeshWebrtcCallService& engine() { return *m_rig->container->read(meshCallEngineProvider); }

    /// Stores the call on the server and answers it as the client reads it.
    Call serverCall(qint64 id, const QString& initiator, const QStringList& users, const QString& mode = "audio")
    {
        // Server and client start from the same JSON. A test that later replaces the entry in
        // state().calls changes the server's view alone; the Call returned here stays as it was.
        const QJsonObject json = engineCallJson(id, initiator, users, mode);
        state().calls.insert(id, json);
        return Call::fromJson(json);
    }

    /// The signals the server holds from `from`, as "type>to".
    QStringList sentBy(const QString& from) const
    {
        // Keeps the order of the log, so comparing the whole list also checks the order of
        // sending. A signal dropped through dropTypes does not appear here, even though the engine
        // made it.
        QStringList sent;
        for (const QJsonObject& s : m_rig->server->state().callSignals.signalLog)
            if (s.value("de").toString() == from)
                sent << s.value("tipo").toString() + ">" + s.value("para").toString();
        return sent;
    }

    /// The "desde" of every poll made so far.
    QList<qint64> pollCursors() const
    {
        // Oldest poll first, so last() is the cursor the newest poll asked from. A "desde" that is
        // not a number reads as 0.
        QList<qint64> cursors;
        for (const FakeRequest& r : m_rig->server->requestsTo("/api/call.php"))
            if (r.queryValue("acao") == "sinais")
                cursors << r.queryValue("desde").toLongLong();
        return cursors;
    }

    // Counts requests by their "acao", which lets a test prove that something was not asked, or
    // was asked just once.
    int requestsOf(const QString& action) const
    {
        int n = 0;
        for (const FakeRequest& r : m_rig->server->requestsTo("/api/call.php"))
            if (r.queryValue("acao") == action)
                ++n;
        return n;
    }

    /// Runs the next poll and waits until what it fetched has been applied.
    void nextPoll()
    {
        // The spy comes before the clock moves; a poll that settled during advance() would
        // otherwise go unseen and the wait would time out.
        QSignalSpy settled(&engine(), &MeshWebrtcCallService::pollSettled);
        m_rig->clock->advance(1000ms);
        QTRY_VERIFY(settled.size() > 0);
    }

    // Counts from 1 in order of creation, so n must be at least 1. Gives nullptr while that
    // connection has not been made; tests that expect a late one wait for the list to grow first.
    FakeRtcPeerConnection* connectionNumber(int n) const
    {
        return n <= m_stack->connections.size() ? m_stack->connections.at(n - 1).data() : nullptr;
    }

    /// Starts the call and waits for its first poll.
    void startAs(const QString& me, const Call& call, const QStringList& participants, bool caller)
    {
        // Set before the start, because starting already talks to the server in this user's name.
        state().actingUser = me;
        QSignalSpy settled(&engine(), &MeshWebrtcCallService::pollSettled);
        if (caller)
            awaitTask(engine().startOutgoing(call, me, participants));
        else
            awaitTask(engine().acceptIncoming(call, me, participants));
        // A start that failed leaves no current call and so no poll to wait for;
        // failedCaptureEndsOnce takes this path.
        if (engine().currentCallId())
            QTRY_VERIFY(settled.size() > 0);
    }

    // Hands a signal to the engine directly, the way the socket does, without the server's log or
    // the poll cursor. The default callId matches the call 70 that most tests start.
    void deliver(qint64 id, const QString& from, const QString& type, const QJsonValue& payload, qint64 callId = 70)
    {
        CallSignal signal;
        signal.callId = callId;
        signal.sender = from;
        signal.kind = type;
        signal.payload = payload;
        signal.signalId = id;
        awaitTask(engine().onSignal(signal));
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        m_stack = std::make_shared<FakeWebRtcStack>();
        // Must come before the first engine() call, since the engine is read from this container
        // and has to be built on the fake stack.
        m_rig->container->overrideWithValue<WebRtcStack>(webRtcStackProvider, m_stack);
        // "urls" is a single string here, while offerDirections reads it back as the first entry
        // of an array: the engine is expected to turn the one form into the other.
        state().callSignals.iceReply = QJsonObject{{"iceServers", QJsonArray{QJsonObject{{"urls", "stun:stun.test:3478"}}}}};
    }

    void cleanup()
    {
        if (m_rig) {
            // Hung stack calls are let go first, because nothing advances the clock here and
            // hangup() would wait for them. The rig, which holds the engine, is then destroyed
            // before the test gives up its stack.
            m_stack->releaseHung();
            awaitTask(engine().hangup());
        }
        m_rig.reset();
        m_stack.reset();
    }

    // --- Who offers -----------------------------------------------------------------------

    void offerRule_data()
    {
        QTest::addColumn<QString>("initiator");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("offers");
        QTest::newRow("the initiator offers") << "ana" << "ana" << "bruno" << true;
        QTest::newRow("nobody offers to the initiator") << "ana" << "bruno" << "ana" << false;
        QTest::newRow("the name that sorts first offers") << "ana" << "bruno" << "carla" << true;
        QTest::newRow("the name that sorts last waits") << "ana" << "carla" << "bruno" << false;
        // Fails without folding on two counts: "Ana" would not match "ana" as the initiator, and
        // by raw code "B" (66) sorts before "a" (97).
        QTest::newRow("letter case does not count") << "Ana" << "ana" << "Bruno" << true;
        // By raw code "C" (67) comes before "b" (98), which would make Carla offer; folded,
        // "carla" sorts after "bruno" and she waits.
        QTest::newRow("case-folded order") << "ana" << "Carla" << "bruno" << false;
        // The comparison is strict, so two equal names give no offer in either direction.
        QTest::newRow("equal names give false") << "ana" << "bruno" << "BRUNO" << false;
    }
    void offerRule()
    {
        QFETCH(QString, initiator);
        QFETCH(QString, me);
        QFETCH(QString, peer);
        QFETCH(bool, offers);
        // Both ends of a pair work this out for themselves, so their answers must be opposite:
        // bruno facing carla gives true, carla facing bruno gives false. Two equal answers would
        // mean two offers or none.
        QCOMPARE(MeshWebrtcCallService::meshOffersTo(initiator, me, peer), offers);
    }

    // The expected signals follow the order of the user list. The phase depends on how the call
    // was started: the caller rings, while someone who accepts is already connecting, even when he
    // also sends an offer, as bruno does to carla.
    void offerDirections_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("phase");
        QTest::newRow("two users: the caller offers") << "ana" << QStringList{"ana", "bruno"} << QStringList{"offer>bruno"}
                                                      << int(RtcPhase::Ringing);
        QTest::newRow("two users: the callee is ready") << "bruno" << QStringList{"ana", "bruno"} << QStringList{"pronto>ana"}
                                                        << int(RtcPhase::Connecting);
        QTest::newRow("three users: a offers to b and c")
            << "ana" << QStringList{"ana", "bruno", "carla"} << QStringList{"offer>bruno", "offer>carla"} << int(RtcPhase::Ringing);
        QTest::newRow("three users: b is ready for a, offers to c")
            << "bruno" << QStringList{"ana", "bruno", "carla"} << QStringList{"pronto>ana", "offer>carla"}
            << int(RtcPhase::Connecting);
        QTest::newRow("three users: c is ready for a and b")
            << "carla" << QStringList{"ana", "bruno", "carla"} << QStringList{"pronto>ana", "pronto>bruno"}
            << int(RtcPhase::Connecting);
    }
    void offerDirections()
    {
        QFETCH(QString, me);
        QFETCH(QStringList, users);
        QFETCH(QStringList, sent);
        QFETCH(int, phase);
        const Call call = serverCall(70, "ana", users);
        QSignalSpy states(&engine(), &MeshWebrtcCallService::callState);
        // The whole list is passed, including the user himself; the activePeers() check below
        // shows that the engine leaves him out.
        startAs(me, call, users, me == "ana");

        QCOMPARE(sentBy(me), sent);
        QCOMPARE(int(engine().phase()), phase);
        // The state signal reports Connecting once in all the rows. Whether the call is ringing
        // can be seen from phase() alone.
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.first().first().value<RtcCallState>(), RtcCallState::Connecting);
        QStringList others = users;
        others.removeAll(me);
        QCOMPARE(engine().activePeers(), others);
        // Every connection got the server's ICE list and the local audio track.
        QCOMPARE(m_stack->connections.size(), others.size());
        for (const auto& pc : m_stack->connections) {
            QCOMPARE(pc->configuration.value("iceServers").toArray().first().toObject().value("urls").toArray().first().toString(),
                     QString("stun:stun.test:3478"));
            QCOMPARE(pc->addedTracks, QList<QString>{"audio-1"});
        }
    }

    // --- Signals: cursor, duplicates, repair ---------------------------------------------------

    void heldCursor()
    {
        // Carla is in the call but has no connection yet when her signal arrives: the batch
        // is held until her connection exists, the others are applied once.
        const Call call = serverCall(70, "ana", {"ana", "bruno", "carla"});
        // Carla is in the call's JSON but not in the participants given here, so at first bruno's
        // is the only connection.
        startAs("ana", call, {"bruno"}, true);
        const qint64 answer =
            addFakeCallSignal(state(), 70, "bruno", "ana", "answer", QJsonObject{{"type", "answer"}, {"sdp", "b-answer"}});
        nextPoll();
        QCOMPARE(connectionNumber(1)->remoteDescription()->sdp, QString("b-answer"));

        auto gate = std::make_shared<FakeRtcGate>();
        // Set after bruno's connection exists, so it holds back carla's alone.
        m_stack->connectionGate = gate;
        const QJsonObject cand{{"candidate", "candidate:1 1 udp 1 127.0.0.1 5000 typ host"}, {"sdpMLineIndex", 0}};
        addFakeCallSignal(state(), 70, "bruno", "ana", "candidate", cand);
        addFakeCallSignal(state(), 70, "carla", "ana", "pronto", QJsonValue());
        const qint64 last = addFakeCallSignal(state(), 70, "bruno", "ana", "candidate", cand);
        nextPoll();
        nextPoll();
        QCOMPARE(connectionNumber(1)->candidates.size(), 2);
        // Both polls asked from the same cursor, since it may not pass carla's unapplied signal.
        // The second one therefore fetched bruno's two candidates again, yet the count above stays
        // at 2 and not 4, because their ids were already known.
        QCOMPARE(pollCursors().mid(pollCursors().size() - 2), (QList<qint64>{answer, answer}));
        QCOMPARE(m_stack->connections.size(), 1);

        gate->release();
        QTRY_COMPARE(m_stack->connections.size(), 2);
        nextPoll(); // carla's "pronto" is applied now: a fresh offer to her
        // A poll sends the cursor left by the one before it, so a second poll is needed to see
        // that the batch was finished.
        nextPoll();
        QCOMPARE(connectionNumber(1)->candidates.size(), 2);
        QCOMPARE(pollCursors().last(), last);
        // One offer from when her connection was made, and one in reply to her "pronto".
        QCOMPARE(sentBy("ana").count("offer>carla"), 2);
    }

    void duplicateDelivery_data()
    {
        QTest::addColumn<qint64>("signalId");
        QTest::addColumn<QString>("paths");
        QTest::addColumn<int>("applied");
        QTest::newRow("socket, then poll: once") << qint64(9) << "socket poll" << 1;
        QTest::newRow("poll, then socket: once") << qint64(9) << "poll socket" << 1;
        QTest::newRow("socket twice: once") << qint64(9) << "socket socket" << 1;
        // Without a real id there is nothing to recognise a repeat by, so two deliveries add two
        // candidates.
        QTest::newRow("id 0 is applied every time") << qint64(0) << "socket socket" << 2;
    }
    void duplicateDelivery()
    {
        QFETCH(qint64, signalId);
        QFETCH(QString, paths);
        QFETCH(int, applied);
        const Call call = serverCall(70, "ana", {"ana", "bruno"});
        startAs("ana", call, {"bruno"}, true);
        // Gives the connection its remote description first; until then candidates are held back,
        // as candidateBeforeOffer shows, and the count would stay at 0.
        deliver(1, "bruno", "answer", QJsonObject{{"type", "answer"}, {"sdp", "b"}});
        // The index is sent as the text "0" and must still arrive as the number 0, which is
        // checked at the end.
        const QJsonObject cand{{"candidate", "candidate:1 1 udp 1 127.0.0.1 5000 typ host"}, {"sdpMid", "0"}, {"sdpMLineIndex", "0"}};
        for (const QString& path : paths.split(' ')) {
            if (path == "socket") {
                deliver(signalId, "bruno", "candidate", cand);
            } else {
                // Written into the log by hand so that the polled copy carries the same id as the
                // one from the socket.
                state().callSignals.signalLog.append(QJsonObject{{"sinal_id", signalId}, {"chamada_id", 70}, {"de", "bruno"},
                                                                 {"para", "ana"}, {"tipo", "candidate"}, {"payload", cand}});
                nextPoll();
            }
        }
        QCOMPARE(connectionNumber(1)->candidates.size(), applied);
        QCOMPARE(connectionNumber(1)->candidates.first().sdpMLineIndex, std::optional<int>(0));
        QCOMPARE(connectionNumber(1)->candidates.first().sdpMid, std::optional<QString>("0"));
    }

    void prontoRepairsLostOffer()
    {
        const Call call = serverCall(70, "ana", {"ana", "bruno"});
        // The server loses the offer while the engine believes it was sent, so nothing but bruno's
        // "pronto" can reveal the loss.
        state().callSignals.dropTypes = {"offer"};
        startAs("ana", call, {"bruno"}, true);
        QCOMPARE(sentBy("ana"), QStringList{});
        QCOMPARE(engine().phase(), RtcPhase::Ringing);
        state().callSignals.dropTypes.clear();

        addFakeCallSignal(state(), 70, "bruno", "ana", "pronto", QJsonValue());
        nextPoll();
        QCOMPARE(engine().phase(), RtcPhase::Connecting);
        QCOMPARE(sentBy("ana"), QStringList{"offer>bruno"});
        // The first offer was made and lost, the second answers "pronto". Both come from the same
        // connection, so the repair does not build a new one.
        QCOMPARE(connectionNumber(1)->offersMade.size(), 2);
        QCOMPARE(m_stack->connections.size(), 1);
    }

    void candidateBeforeOffer()
    {
        const Call call = serverCall(70, "ana", {"ana", "bruno"});
        startAs("bruno", call, {"ana"}, false);
        // There is no remote description yet, so the candidate is kept and added once the offer
        // has been applied.
        deliver(1, "ana", "candidate", QJsonObject{{"candidate", "candidate:x"}, {"sdpMLineIndex", 0}});
        QCOMPARE(connectionNumber(1)->candidates.size(), 0);
        deliver(2, "ana", "offer", QJsonObject{{"type", "offer"}, {"sdp", "a-offer"}});
        QCOMPARE(sentBy("bruno"), (QStringList{"pronto>ana", "answer>ana"}));
        QCOMPARE(connectionNumber(1)->candidates.size(), 1);
        // A second offer on a connection that has its remote description is ignored.
        deliver(3, "ana", "offer", QJsonObject{{"type", "offer"}, {"sdp", "again"}});
        QCOMPARE(connectionNumber(1)->answersMade.size(), 1);
    }

    // --- Participants ------------------------------------------------------------------------

    void participantLeaves_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("declined") << "recusado" << true;
        QTest::newRow("left") << "encerrado" << true;
        QTest::newRow("missed") << "perdido" << true;
        QTest::newRow("still ringing") << "tocando" << false;
    }
    void participantLeaves()
    {
        QFETCH(QString, estado);
        QFETCH(bool, leaves);
        const Call call = serverCall(70, "ana", {"ana", "Bruno", "carla"});
        startAs("ana", call, {"Bruno", "carla"}, true);
        // Gives the engine a remote stream from Bruno's connection, so that his leaving has
        // something to clear.
        auto stream = std::make_shared<FakeRtcStream>("remote", QList<std::shared_ptr<RtcMediaTrack>>{}, nullptr);
        connectionNumber(1)->reportTrack(stream);
        QVERIFY(engine().remoteStream() == stream);

        // The list names Bruno alone. Carla stays active all the same, so a missing name does not
        // count as having left.
        engine().syncParticipants(70, QJsonArray{QJsonObject{{"usuario", "Bruno"}, {"estado", estado}}});
        QTRY_COMPARE(connectionNumber(1)->closed, leaves);
        // Departed names are kept in lower case, while activePeers() keeps the spelling of the
        // call: "bruno" here, "Bruno" below.
        QCOMPARE(engine().departedPeers().contains("bruno"), leaves);
        QCOMPARE(engine().activePeers(), leaves ? QStringList{"carla"} : (QStringList{"Bruno", "carla"}));
        QCOMPARE(engine().remoteStream() == nullptr, leaves);
        // Another call's list changes nothing.
        engine().syncParticipants(71, QJsonArray{QJsonObject{{"usuario", "carla"}, {"estado", "recusado"}}});
        QCOMPARE(engine().activePeers().contains("carla"), true);
    }

    void participantReturns()
    {
        const Call call = serverCall(70, "ana", {"ana", "bruno"});
        startAs("ana", call, {"bruno"}, true);
        engine().syncParticipants(70, QJsonArray{QJsonObject{{"usuario", "bruno"}, {"estado", "encerrado"}}});
        QTRY_VERIFY(connectionNumber(1)->closed);
        // Bruno's return must open a second connection with its own offer, as the first is closed.
        // The entry for "ANA" is the user herself in other letters, and her "recusado" must not
        // disturb the call.
        engine().syncParticipants(70, QJsonArray{QJsonObject{{"usuario", "bruno"}, {"estado", "aceito"}},
                                                 QJsonObject{{"usuario", "ANA"}, {"estado", "recusado"}}});
        QVERIFY(engine().departedPeers().isEmpty());
        QTRY_COMPARE(m_stack->connections.size(), 2);
        QTRY_COMPARE(sentBy("ana"), (QStringList{"offer>bruno", "offer>bruno"}));
    }

    void signalFromOutsider_data()
    {
        QTest::addColumn<bool>("listedByServer");
        QTest::newRow("not in the call: ignored") << false;
        QTest::newRow("joined meanwhile: accepted") << true;
    }
    void signalFromOutsider()
    {
        QFETCH(bool, listedByServer);
        const Call call = serverCall(70, "ana", {"ana", "bruno"});
        startAs("ana", call, {"bruno"}, true);
        // Only the server learns of dora; the engine still holds the old list and has to ask to
        // find out.
        if (listedByServer)
            state().calls.insert(70, engineCallJson(70, "ana", {"ana", "bruno", "dora"}));
        const QJsonObject offer{{"type", "offer"}, {"sdp", "x"}};
        CallSignal signal{70, "dora", "offer", offer, 5};
        // False means not settled yet, because the engine must first ask the server who is in the
        // call. The second delivery arrives while that is open and must not cause another request.
        QCOMPARE(awaitTask(engine().onSignal(signal)), false);
        QCOMPARE(awaitTask(engine().onSignal(signal)), false);
        QTRY_COMPARE(requestsOf("estado"), 1);
        // True means the signal is dealt with, whether applied or ignored. The macro evaluates its
        // expression more than once, so the same signal is delivered repeatedly; its id 5 keeps it
        // from being applied twice.
        QTRY_COMPARE(awaitTask(engine().onSignal(signal)), true);
        QCOMPARE(requestsOf("estado"), 1);
        QCOMPARE(m_stack->connections.size(), listedByServer ? 2 : 1);
        QCOMPARE(engine().activePeers().contains("dora"), listedByServer);
        QCOMPARE(sentBy("ana").contains("answer>dora"), listedByServer);
    }

    // --- Ending ---------------------------------------------------------------------------------

    void teardownThatHangs()
    {
        const Call call = serverCall(70, "ana", {"ana", "bruno"});
        m_stack->hangOnClose = true;
        m_stack->hangOnRelease = true;
        startAs("ana", call, {"bruno"}, true);
        QSignalSpy states(&engine(), &MeshWebrtcCallService::callState);
        bool done = false;
        // Engine and flag are passed as parameters because a coroutine copies those into its own
        // frame, whereas captures would stay in the lambda object.
        auto ending = [](MeshWebrtcCallService* e, bool* flag) -> QCoro::Task<> {
            co_await e->hangup();
            *flag = true;
        };
        auto running = ending(&engine(), &done);
        QVERIFY(!done);
        // The call is given up at once, before the slow release of its resources has finished.
        QCOMPARE(engine().currentCallId(), std::nullopt);
        // Close, stop the audio track, dispose the stream: 3 s each at most.
        for (int step = 0; step < 3; ++step) {
            // Checks both sides of a limit: at 2.9 s the step is still waiting, and 0.1 s later
            // the next one begins. After three rounds, 9 s in all, hangup() returns although
            // nothing in the stack has answered.
            m_rig->clock->advance(2900ms);
            QVERIFY(!done);
            m_rig->clock->advance(100ms);
        }
        QTRY_VERIFY(done);
        // The spy was made after the start, so this single entry is the end of the call. The
        // second hangup() below must not report it again.
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.first().first().value<RtcCallState>(), RtcCallState::Ended);
        QVERIFY(m_stack->streams.first()->disposed);
        awaitTask(engine().hangup());
        QCOMPARE(states.size(), 1);
    }

    void startDuringTeardown()
    {
        const Call first = serverCall(70, "ana", {"ana", "bruno"});
        m_stack->hangOnClose = true;
        startAs("ana", first, {"bruno"}, true);
        auto ending = engine().hangup();
        // Leaves just the closing already under way hanging; the second call's connection will
        // close normally.
        m_stack->hangOnClose = false;

        const Call second = serverCall(71, "ana", {"ana", "carla"});
        bool started = false;
        auto starting = [](MeshWebrtcCallService* e, Call c, bool* flag) -> QCoro::Task<> {
            // Named locals live in the coroutine's frame, so the arguments stay valid for as long
            // as the start is awaited.
            const QString me = QStringLiteral("ana");
            const QStringList others{QStringLiteral("carla")};
            auto start = e->startOutgoing(c, me, others);
            co_await start;
            *flag = true;
        };
        auto running = starting(&engine(), second, &started);
        // Gives the second start a chance to run. It must still be waiting: the one capture so far
        // belongs to the first call.
        QCoreApplication::processEvents();
        QVERIFY(!started);
        QCOMPARE(m_stack->captures.size(), 1);

        m_rig->clock->advance(3000ms);
        QTRY_VERIFY(started);
        QCOMPARE(engine().currentCallId(), std::optional<qint64>(71));
        QCOMPARE(engine().activePeers(), QStringList{"carla"});
        // The late end of the first teardown may release only what the first call owned. The
        // second call's stream and connection have to come through it untouched.
        QVERIFY(m_stack->streams.first()->disposed);
        QVERIFY(!m_stack->streams.last()->disposed);
        QVERIFY(!connectionNumber(2)->closed);
        QVERIFY(engine().localStream() == m_stack->streams.last());
    }

    void endsWhenServerSaysSo()
    {
        const Call call = serverCall(70, "ana", {"ana", "bruno"});
        startAs("ana", call, {"bruno"}, true);
        QSignalSpy states(&engine(), &MeshWebrtcCallService::callState);
        QJsonObject ended = state().calls.value(70);
        ended.insert("estado", "encerrada");
        state().calls.insert(70, ended);
        for (int i = 0; i < 4; ++i)
            nextPoll();
        // The stored state is looked up on some polls only: the four after the start make no such
        // request, and the fifth leads to the end of the call. No signal announces it, so this
        // check is the one way to notice.
        QCOMPARE(requestsOf("estado"), 0);
        nextPoll();
        QTRY_COMPARE(states.size(), 1);
        QCOMPARE(engine().currentCallId(), std::nullopt);
        QVERIFY(connectionNumber(1)->closed);
    }

    void failedCaptureEndsOnce()
    {
        const Call call = serverCall(70, "ana", {"ana", "bruno"});
        m_stack->failCapture = [] { throw AppException("As chamadas não estão disponíveis neste computador."); };
        QSignalSpy states(&engine(), &MeshWebrtcCallService::callState);
        // The spy is older than the start, so it sees two states, the last of them Ended. Capture
        // comes before any connection, hence the empty list at the end.
        startAs("ana", call, {"bruno"}, true);
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.last().first().value<RtcCallState>(), RtcCallState::Ended);
        QCOMPARE(engine().failure(), QString("As chamadas não estão disponíveis neste computador."));
        awaitTask(engine().hangup());
        QCOMPARE(states.size(), 2);
        QCOMPARE(m_stack->connections.size(), 0);
    }

    void muteDuringCapture()
    {
        const Call call = serverCall(70, "ana", {"ana", "bruno"}, "video");
        auto gate = std::make_shared<FakeRtcGate>();
        m_stack->captureGate = gate;
        state().actingUser = "ana";
        // startAs would wait for the whole start, which the gate holds open, so the start is kept
        // as a task and awaited after the release.
        auto starting = engine().startOutgoing(call, "ana", {"bruno"});
        awaitTask(engine().toggleMute());
        awaitTask(engine().toggleVideo());
        gate->release();
        awaitTask(std::move(starting));
        const auto tracks = m_stack->streams.first()->tracks();
        QCOMPARE(tracks.size(), 2);
        // Both switches were made before any track existed, so the engine has to remember them and
        // apply them to the captured tracks.
        QVERIFY(!tracks.at(0)->enabled());
        QVERIFY(!tracks.at(1)->enabled());
        QCOMPARE(m_stack->speakerSwitches, QList<bool>{true});
        // Turning off one's own camera does not stop the offer from asking for the other side's
        // video.
        QCOMPARE(connectionNumber(1)->offersMade.first().receiveVideo, true);
    }
};

// The class is declared in a .cpp with Q_OBJECT, so the moc output included below must carry this
// file's name.
KOVA_TEST_GUILESS_MAIN(TestMeshCallEngine)
#include "tst_mesh_call_engine.moc"
