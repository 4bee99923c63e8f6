#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/auth/data/auth_providers.h"
#include "features/calls/domain/call.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "platform/webrtc/web_rtc_stack_provider.h"
#include "services/session/session_providers.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_call_signal_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/fake_web_rtc_stack.h"
#include "support/platform/in_memory_key_value_store.h"
#include "support/platform/silent_audio_playback.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kCallId = 70;
constexpr qint64 kCallConversation = 3;

// "demo" signed in against the fake chat server, with the WebRTC stack scripted: the
// capture it hands out stands for the microphone and the camera.
struct CallSessionHarness {
    ServerTestRig rig;
    std::shared_ptr<FakeWebRtcStack> stack = std::make_shared<FakeWebRtcStack>();

    CallSessionHarness()
    {
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        connectivity->immediateAnswer = QStringList{"wifi"};
        rig.container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
        rig.container->overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::make_shared<InMemoryKeyValueStore>());
        rig.container->overrideWithValue<AudioPlaybackService>(audioPlaybackServiceProvider,
                                                               std::make_shared<SilentAudioPlayback>());
        rig.container->overrideWithValue<WebRtcStack>(webRtcStackProvider, stack);
        seedDemoAccounts(rig.server->state());
    }
    ~CallSessionHarness() { stack->releaseHung(); }

    ProviderContainer& container() { return *rig.container; }
    SessionController& session() { return *container().read(sessionControllerProvider); }

    /// A video call of "demo" with "ana", as the server holds it once "demo" started it.
    Call videoCall()
    {
        const QJsonObject json{{"id", kCallId},
                               {"conversation_id", kCallConversation},
                               {"modo", "video"},
                               {"estado", "em_curso"},
                               {"iniciado_por", "demo"},
                               {"participantes", QJsonArray{QJsonObject{{"usuario", "demo"}, {"estado", "aceito"}},
                                                            QJsonObject{{"usuario", "ana"}, {"estado", "aceito"}}}}};
        rig.server->state().calls.insert(kCallId, json);
        return Call::fromJson(json);
    }

    /// Requests about calls the client has made so far.
    qsizetype callRequests() const { return rig.server->requestsTo("/api/call.php").size(); }

    /// Whether one of `requests` is a poll of the call's signals.
    static bool holdsPoll(const QList<FakeRequest>& requests)
    {
        return std::any_of(requests.cbegin(), requests.cend(), [](const FakeRequest& r) {
            return r.method == "GET" && r.path == "/api/call.php" && r.queryValue("acao") == "sinais";
        });
    }

    /// What the call leaves in "demo"'s cache while it runs, as the live channel brings it:
    /// the conversation with "ana" and the server's call-log line in it.
    void cacheTheCall()
    {
        const QString line = QStringLiteral(R"(__SYS:call_log|{"modo":"video","est":"em_curso","dur":0,"ini":"demo"})");
        const std::shared_ptr<AppDatabase> db = container().read(appDatabaseProvider);
        awaitTask(db->upsertConversation(CacheWriteMaps::conversation({{"id", kCallConversation},
                                                                       {"type", "dm"},
                                                                       {"title", "Ana"},
                                                                       {"last_msg_ts", 1'700'000'000'000LL},
                                                                       {"last_preview", line}})));
        awaitTask(db->insertMessage(CacheWriteMaps::message({{"id", 900},
                                                             {"conversation_id", kCallConversation},
                                                             {"sender", "demo"},
                                                             {"receiver", "ana"},
                                                             {"msg_type", "text"},
                                                             {"status", "sent"},
                                                             {"timestamp", 1'700'000'000'000LL},
                                                             {"message", line}})));
    }

    /// Messages and conversations in the cache: where anything of a call would be written.
    qint64 cachedRows()
    {
        qint64 n = 0;
        for (const char* table : {"conversations_cache", "messages_cache"})
            n += awaitTask(container().read(appDatabaseProvider)->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table))
                     .first()
                     .value("n")
                     .toLongLong();
        return n;
    }
};

} // namespace

// A call that runs when the session ends: it ends with the session, whichever way the
// session ends.
class TestCallAtSessionEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    // The call is hung up, the microphone and the camera are let go and the peer connection
    // closed; nothing of the call runs on afterwards: no poll fetches the peer's next signal,
    // nothing is sent, and the cache, cleared or kept, takes nothing of it, also once
    // another user has signed in and the cache takes writes again. A poll whose answer (the
    // peer's answer to the offer) the server holds across the end is given up at the end,
    // before the answer leaves, and applies nothing.
    void aRunningCallEndsWithTheSession_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("pollHeld");
        for (const char* how : {"sign-out", "expiry"})
            for (const bool held : {false, true})
                QTest::addRow("%s%s", how, held ? ", a poll waiting across the end" : "") << QString(how) << held;
    }
    void aRunningCallEndsWithTheSession()
    {
        QFETCH(QString, how);
        QFETCH(bool, pollHeld);
        CallSessionHarness h;
        QVERIFY(awaitTask(h.session().login("demo", "demo1234")).isOk());
        const std::shared_ptr<MeshWebrtcCallService> engine = h.container().read(meshCallEngineProvider);
        QSignalSpy states(engine.get(), &MeshWebrtcCallService::callState);
        QSignalSpy polls(engine.get(), &MeshWebrtcCallService::pollSettled);
        awaitTask(engine->startOutgoing(h.videoCall(), "demo", {"demo", "ana"}));
        QTRY_VERIFY(polls.size() > 0); // the call runs: it polls its signals
        QCOMPARE(engine->currentCallId(), std::optional<qint64>(kCallId));
        QCOMPARE(h.stack->streams.size(), 1);
        const std::shared_ptr<FakeRtcStream> capture = h.stack->streams.first();
        QCOMPARE(capture->tracks().size(), 2); // the microphone and the camera
        QCOMPARE(h.stack->connections.size(), 1);
        const QPointer<FakeRtcPeerConnection> toAna = h.stack->connections.first();
        h.cacheTheCall();
        QCOMPARE(h.cachedRows(), 2);
        if (pollHeld) {
            // The next poll leaves with the peer's answer waiting for it, and the server holds
            // its reply until after the end.
            addFakeCallSignal(h.rig.server->state(), kCallId, "ana", "demo", "answer",
                              QJsonObject{{"type", "answer"}, {"sdp", "v=0"}});
            h.rig.server->injectFault("/api/call.php", {.delay = 5s, .times = 1});
            h.rig.clock->advance(1s);
            QTRY_VERIFY(h.holdsPoll(h.rig.server->openRequests()));
        }

        if (how == "sign-out")
            awaitTask(h.session().logout());
        else
            h.session().markExpired();
        if (pollHeld) // the server's clock stands still: only the client can have closed it
            QTRY_VERIFY(h.holdsPoll(h.rig.server->givenUpRequests()));

        QTRY_COMPARE(engine->currentCallId(), std::nullopt);
        QTRY_VERIFY(capture->disposed);
        for (const std::shared_ptr<RtcMediaTrack>& track : capture->tracks())
            QVERIFY2(std::static_pointer_cast<FakeRtcTrack>(track)->stopped, qPrintable(track->id()));
        QVERIFY(!engine->localStream());
        QVERIFY(toAna && toAna->closed);
        QVERIFY(engine->activePeers().isEmpty());
        QCOMPARE(states.last().first().value<RtcCallState>(), RtcCallState::Ended);
        QVERIFY(h.container().read(meshCallEngineProvider) != engine); // the engine went with the session
        QTRY_COMPARE(h.cachedRows(), 0); // an expiry clears the cache without waiting for it

        // The peer answers after the end (the held reply leaves too), then another user signs
        // in on this client.
        const qsizetype asked = h.callRequests();
        polls.clear();
        addFakeCallSignal(h.rig.server->state(), kCallId, "ana", "demo", "answer", QJsonObject{{"type", "answer"}, {"sdp", "v=0"}});
        QVERIFY(awaitTask(h.session().login("ana", "ana12345")).isOk());
        for (int second = 0; second < 12; ++second) // two rounds of the call's state check
            h.rig.clock->advance(1s);
        h.cachedRows(); // a round trip through the cache's worker, after any late work

        QCOMPARE(polls.size(), 0);
        QCOMPARE(h.callRequests(), asked);
        QVERIFY(!toAna || !toAna->remoteDescription());
        QCOMPARE(h.stack->captures.size(), 1); // the microphone and the camera stay let go
        QCOMPARE(h.stack->connections.size(), 1);
        QCOMPARE(h.cachedRows(), 0);
    }
};

KOVA_TEST_GUILESS_MAIN(TestCallAtSessionEnd)
#include "tst_call_at_session_end.moc"
