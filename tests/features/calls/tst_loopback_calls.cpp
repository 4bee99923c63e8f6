/*
 * Runs complete calls between engines in one process and checks that media really flows. The users
 * share one fake chat server, which carries their signalling; a call is seeded there, the first
 * user starts it and the others accept. Tests then wait on state signals and on counts of received
 * buffers, since connection and media arrive asynchronously. At the end the server's signal log is
 * searched to confirm that the candidates stayed on loopback. Parties depend on the server, so it
 * is created first and released last.
 */
#include "features/calls/data/calls_api.h"
#include "support/harness/await_task.h"
#include "support/harness/loopback_call_party.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

/// Generous: the machine may be busy; every wait ends as soon as its condition holds.
constexpr int kConnectTimeoutMs = 60000;

} // namespace

// Real calls on this machine: engines on GStreamer's webrtcbin with test sources, their
// signalling through the fake chat server, ICE on 127.0.0.1 only.
class TestLoopbackCalls : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeChatServer> m_server;
    // Declared after the server the parties are built on, so they are also destroyed before it. An
    // index here is the user's index in the list given to addParties.
    std::vector<std::unique_ptr<LoopbackCallParty>> m_parties;

    LoopbackCallParty& party(int i) { return *m_parties.at(size_t(i)); }

    void addParties(const QStringList& users)
    {
        for (const QString& user : users)
            m_parties.push_back(std::make_unique<LoopbackCallParty>(*m_server, user));
    }

    // Needs addParties with the same list first, because users and parties are paired by index.
    // Each engine gets the list without its own user: for ana, bruno and carla, index 1 accepts
    // with ana and carla as the others.
    void startAll(const Call& call, const QStringList& users)
    {
        for (int i = 0; i < users.size(); ++i) {
            QStringList others = users;
            others.removeAt(i);
            if (i == 0)
                awaitTask(party(i).engine().startOutgoing(call, users.at(i), others));
            else
                awaitTask(party(i).engine().acceptIncoming(call, users.at(i), others));
        }
    }

    /// Every ICE candidate the parties exchanged names 127.0.0.1.
    void verifyLoopbackCandidatesOnly()
    {
        int candidates = 0;
        for (const QJsonObject& signal : m_server->state().callSignals.signalLog) {
            if (signal.value("tipo").toString() != "candidate")
                continue;
            ++candidates;
            // In the candidate line the blank-separated fields are foundation, component,
            // transport, priority and address, so index 4 is the address. The size check keeps a
            // shorter text from being indexed out of range.
            const QStringList fields = signal.value("payload").toObject().value("candidate").toString().split(' ');
            QVERIFY2(fields.size() > 4 && fields.at(4) == "127.0.0.1", qPrintable(fields.join(' ')));
        }
        // Without any candidate the loop would pass having checked nothing.
        QVERIFY(candidates > 0);
    }

private slots:
    // A skip here skips the whole class, so a machine without the needed GStreamer plugins reports
    // skipped tests and not failures.
    void initTestCase()
    {
        const QStringList missing = LoopbackCallParty::missingElements();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("GStreamer elements missing: ") + missing.join(QStringLiteral(", "))));
    }

    void init()
    {
        m_server = std::make_unique<FakeChatServer>();
        QVERIFY(m_server->start() != 0);
        // No STUN or TURN: nothing leaves this machine.
        m_server->state().callSignals.iceReply = QJsonObject{{"iceServers", QJsonArray{QJsonObject{{"urls", QJsonArray()}}}}};
    }

    void cleanup()
    {
        // Each hang-up is awaited while the server still exists. This also runs after a failed
        // test, when engines may still be in a call.
        for (auto& p : m_parties)
            awaitTask(p->engine().hangup());
        m_parties.clear();
        m_server.reset();
    }

    void twoUsers_data()
    {
        QTest::addColumn<bool>("video");
        QTest::newRow("voice") << false;
        QTest::newRow("video") << true;
    }
    void twoUsers()
    {
        QFETCH(bool, video);
        const QStringList users{"ana", "bruno"};
        addParties(users);
        const Call call = seedLoopbackCall(*m_server, 900, users, video);
        // The spies must exist before the call starts, or early state changes would be lost.
        QSignalSpy anaStates(&party(0).engine(), &MeshWebrtcCallService::callState);
        QSignalSpy brunoStates(&party(1).engine(), &MeshWebrtcCallService::callState);
        startAll(call, users);

        // Searches the whole record, not the latest signal, so a state that was reached and has
        // since passed still counts.
        const auto reached = [](const QSignalSpy& spy, RtcCallState state) {
            for (const auto& args : spy)
                if (args.first().value<RtcCallState>() == state)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(reached(anaStates, RtcCallState::Connected), kConnectTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(reached(brunoStates, RtcCallState::Connected), kConnectTimeoutMs);
        // A connected state does not prove that media arrives, so buffers are counted in both
        // directions.
        QTRY_VERIFY_WITH_TIMEOUT(party(0).audioBuffersFrom("bruno") > 10, kConnectTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(party(1).audioBuffersFrom("ana") > 10, kConnectTimeoutMs);
        if (video) {
            QTRY_VERIFY_WITH_TIMEOUT(party(0).videoBuffersFrom("bruno") > 5, kConnectTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(party(1).videoBuffersFrom("ana") > 5, kConnectTimeoutMs);
            // Views get the peer's decoded frames and the own camera's, on their thread.
            QVideoSink remoteView;
            QVideoSink selfView;
            QSignalSpy remoteFrames(&remoteView, &QVideoSink::videoFrameChanged);
            QSignalSpy selfFrames(&selfView, &QVideoSink::videoFrameChanged);
            const std::shared_ptr<RtcMediaStream> remote = party(0).engine().remoteStreams().value("bruno");
            const std::shared_ptr<RtcMediaStream> local = party(0).engine().localStream();
            QVERIFY(remote && local);
            // The sinks are local objects, so they are detached again below before they go out of
            // scope.
            remote->attachVideoSink(&remoteView);
            local->attachVideoSink(&selfView);
            QTRY_VERIFY_WITH_TIMEOUT(remoteFrames.size() > 3 && selfFrames.size() > 3, kConnectTimeoutMs);
            QCOMPARE(remoteView.videoFrame().size(), QSize(320, 240));
            QCOMPARE(selfView.videoFrame().size(), QSize(320, 240));
            remote->detachVideoSink(&remoteView);
            local->detachVideoSink(&selfView);
        } else {
            // A voice call must not carry video at all.
            QCOMPARE(party(0).videoBuffersFrom("bruno"), qint64(0));
        }

        // Ana hangs up and leaves; the server ends the call, and Bruno's state check ends his.
        CallsApi anaCalls(std::shared_ptr<ApiClient>(&party(0).api(), [](ApiClient*) {}));
        awaitTask(party(0).engine().hangup());
        awaitTask(anaCalls.leave(900));
        // Ana's end is already recorded once her hang-up has been awaited; Bruno's depends on his
        // next state check and needs a wait.
        QVERIFY(reached(anaStates, RtcCallState::Ended));
        QTRY_VERIFY_WITH_TIMEOUT(reached(brunoStates, RtcCallState::Ended), kConnectTimeoutMs);
        QCOMPARE(party(1).engine().currentCallId(), std::nullopt);
        QVERIFY(party(1).engine().activePeers().isEmpty());
        verifyLoopbackCandidatesOnly();
    }

    void threeUsersMakeAFullMesh()
    {
        const QStringList users{"ana", "bruno", "carla"};
        addParties(users);
        const Call call = seedLoopbackCall(*m_server, 901, users, false);
        startAll(call, users);
        // Three users give six directed audio paths, and each is waited for in turn. A relay
        // through one user would not satisfy the peer count of 2 checked afterwards.
        for (int i = 0; i < users.size(); ++i)
            for (const QString& other : users)
                if (other != users.at(i))
                    QTRY_VERIFY_WITH_TIMEOUT(party(i).audioBuffersFrom(other) > 10, kConnectTimeoutMs);
        for (int i = 0; i < users.size(); ++i)
            QCOMPARE(party(i).engine().activePeers().size(), 2);
        verifyLoopbackCandidatesOnly();
    }
};

KOVA_TEST_GUILESS_MAIN(TestLoopbackCalls)
#include "tst_loopback_calls.moc"
