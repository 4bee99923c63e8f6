#include "core/errors/app_exception.h"
#include "features/auth/data/auth_providers.h"
#include "features/calls/data/call_ringback_service.h"
#include "features/calls/data/call_screen_providers.h"
#include "features/calls/data/calls_repository.h"
#include "features/calls/data/webrtc_call_service_provider.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/channels/native_channel_provider.h"
#include "platform/power/screen_wake_lock_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "platform/webrtc/web_rtc_stack_provider.h"
#include "services/session/session_providers.h"
#include "services/ws/ws_event_router_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/log_capture.h"
#include "support/harness/qml_harness.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_native_channel.h"
#include "support/platform/fake_screen_wake_lock.h"
#include "support/platform/fake_web_rtc_stack.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

/// The router's side of a screen: what it was asked to do.
class RecordingNavigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canPop MEMBER canPop CONSTANT)
public:
    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {})
    {
        steps << "go " + location;
        lastExtra = extra;
    }
    Q_INVOKABLE void push(const QString& location, const QVariant& = {}) { steps << "push " + location; }
    Q_INVOKABLE void pop() { steps << QStringLiteral("pop"); }

    bool canPop = true;
    QStringList steps;
    QVariant lastExtra;
};

/// A tone that plays nothing.
class SilentRingback final : public RingbackTone {
public:
    QCoro::Task<> carregar() override { co_return; }
    QCoro::Task<> tocar() override { co_return; }
    QCoro::Task<> parar() override { co_return; }
    QCoro::Task<> descartar() override { co_return; }
};

QJsonObject screensCallJson(qint64 id, const QString& initiator, const QMap<QString, QString>& states,
                            const QString& mode = "audio")
{
    QJsonArray participants;
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        participants.append(QJsonObject{{"usuario", it.key()}, {"estado", it.value()}});
    return QJsonObject{{"id", id},
                       {"conversation_id", 3},
                       {"modo", mode},
                       {"estado", "tocando"},
                       {"iniciado_por", initiator},
                       {"iniciado_em", "2026-03-10T12:00:00Z"},
                       {"participantes", participants}};
}

} // namespace

// The ringing and in-call screens as the user meets them, on a scripted WebRTC stack and the
// fake chat server: answering, declining, quick replies and their time limit, the three ways
// the in-call screen closes, the self view, inviting and recording.
class TestCallScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;
    std::unique_ptr<QmlHarness> harness;
    std::shared_ptr<FakeWebRtcStack> stack;
    std::shared_ptr<FakeNativeChannel> nativeCall;
    RecordingNavigation* navigation = nullptr;

    FakeServerState& state() { return rig->server->state(); }
    MeshWebrtcCallService& engine() { return *harness->container.read(meshCallEngineProvider); }

    QQuickItem* load(const QString& file, const QVariantMap& arguments, QSize size = {1100, 720})
    {
        return harness->load(QStringLiteral("screens/calls/") + file,
                             {{"routeArguments", arguments}, {"navigation", QVariant::fromValue<QObject*>(navigation)}},
                             size);
    }

    int callRequests(const QString& action) const
    {
        int n = 0;
        for (const FakeRequest& r : rig->server->requestsTo("/api/call.php"))
            if (r.json().value("acao").toString() == action)
                ++n;
        return n;
    }

    QStringList sentTexts() const
    {
        QStringList sent;
        for (const FakeRequest& r : rig->server->requestsTo("/api/send.php"))
            sent << r.json().value("receiver").toString() + ": " + r.json().value("message").toString();
        return sent;
    }

    QString textOf(const QString& objectName) const
    {
        QQuickItem* item = harness->find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    bool shows(const QString& objectName) const
    {
        return harness->shows(objectName);
    }

    QVariantMap incoming(const QString& callId, const QVariantMap& extra)
    {
        return {{"callId", callId}, {"extra", extra}};
    }

    /// The call 80 on the server and as the client has it: `me` calls or is called by ana.
    Call activeCall(bool outgoing, const QString& mode = "audio", QMap<QString, QString> others = {{"ana", "aceito"}})
    {
        others.insert("eu", "aceito");
        const QJsonObject json = screensCallJson(80, outgoing ? "eu" : "ana", others, mode);
        state().calls.insert(80, json);
        return Call::fromJson(json);
    }

    QVariantMap activeArguments(const Call& call) { return {{"call", QVariant::fromValue(call)}}; }

    /// The engine's peer connection to `who` reports itself connected, with media.
    void connectPeer(int number, const QString& id, bool video)
    {
        QTRY_VERIFY(stack->connections.size() >= number);
        FakeRtcPeerConnection* pc = stack->connections.at(number - 1);
        QList<std::shared_ptr<RtcMediaTrack>> tracks{std::make_shared<FakeRtcTrack>(RtcMediaTrack::Kind::Audio, id + "-a", nullptr)};
        if (video)
            tracks << std::make_shared<FakeRtcTrack>(RtcMediaTrack::Kind::Video, id + "-v", nullptr);
        auto stream = std::make_shared<FakeRtcStream>(id, tracks, nullptr);
        stream->pictureColor = QColor(0x8f, 0x5a, 0x3b);
        pc->reportTrack(stream);
        pc->reportState(RtcConnectionState::Connected);
    }

private slots:
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        state().actingUser = "eu";
        state().users.insert("eu", QJsonObject{{"display_name", "Eu Mesmo"}});
        state().users.insert("ana", QJsonObject{{"display_name", "Ana Souza"}});
        state().users.insert("bruno", QJsonObject{{"display_name", "Bruno Lima"}});
        state().users.insert("carla", QJsonObject{{"display_name", "Carla"}});
        harness = std::make_unique<QmlHarness>();
        rig->wire(harness->container);
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::make_shared<InMemoryKeyValueStore>());
        harness->container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>("eu"));
        stack = std::make_shared<FakeWebRtcStack>();
        harness->container.overrideWithValue<WebRtcStack>(webRtcStackProvider, stack);
        harness->container.overrideWithValue<ScreenWakeLock>(screenWakeLockProvider, std::make_shared<FakeScreenWakeLock>());
        harness->container.overrideWithValue(
            callRingbackProvider,
            std::make_shared<CallRingbackService>([] { return std::make_unique<SilentRingback>(); }));
        nativeCall = std::make_shared<FakeNativeChannel>();
        harness->container.overrideWithValue<NativeChannel>(nativeChannelProvider("kova/call"), nativeCall);
        navigation = new RecordingNavigation;
    }

    void cleanup()
    {
        if (harness) {
            stack->releaseHung();
            harness->view()->setSource({});
            awaitTask(engine().hangup());
        }
        harness.reset();
        rig.reset();
        delete navigation;
        navigation = nullptr;
    }

    // --- Ringing ----------------------------------------------------------------------------

    // Answering asks the server once, stops the native ringing and replaces the screen with
    // the in-call screen, the caller standing in for an empty participant list.
    void answerOpensTheCallInPlace()
    {
        QJsonObject json = screensCallJson(70, "ana", {{"ana", "aceito"}, {"eu", "tocando"}}, "video");
        state().calls.insert(70, json);
        QVERIFY(load("IncomingCallScreen.qml",
                     incoming("70", {{"caller", "ana"}, {"caller_name", "Ana Souza"}, {"mode", "video"}})));
        QCOMPARE(textOf("incomingCallerName"), QStringLiteral("Ana Souza"));
        QCOMPARE(textOf("incomingCallKind"), QStringLiteral("Videochamada"));
        QVERIFY(!shows("incomingInvitedBy"));

        harness->click(harness->find("incomingAnswer"));
        harness->click(harness->find("incomingAnswer"));
        QTRY_COMPARE(navigation->steps, QStringList{"go /call/active/70"});
        QCOMPARE(callRequests("aceitar"), 1);
        QCOMPARE(navigation->lastExtra.value<Call>().id, 70);
        QVERIFY(!navigation->lastExtra.value<Call>().peers.isEmpty());
        QCOMPARE(nativeCall->calls.size(), 1);
        QCOMPARE(nativeCall->calls.first().arguments.value("call_id").toString(), QStringLiteral("70"));
    }

    // A refused answer shows the server's text and leaves the buttons working.
    void refusedAnswerKeepsTheScreen()
    {
        QVERIFY(load("IncomingCallScreen.qml", incoming("71", {{"caller", "ana"}})));
        harness->click(harness->find("incomingAnswer"));
        QTRY_COMPARE(textOf("callSnackText"), QStringLiteral("Chamada não encontrada."));
        QVERIFY(navigation->steps.isEmpty());
        harness->click(harness->find("incomingDecline"));
        QTRY_COMPARE(navigation->steps, QStringList{"pop"});
        QCOMPARE(callRequests("recusar"), 1);
    }

    // No extra and no native side: the unknown caller's voice call, declined with the
    // route's id; with nothing to go back to, the screen goes home.
    void declineWithoutAnythingKnown()
    {
        navigation->canPop = false;
        QVERIFY(load("IncomingCallScreen.qml", {{"callId", "x9"}}));
        QCOMPARE(textOf("incomingCallerName"), QStringLiteral("Desconhecido"));
        QCOMPARE(textOf("incomingCallKind"), QStringLiteral("Chamada de voz"));
        harness->click(harness->find("incomingDecline"));
        harness->click(harness->find("incomingDecline"));
        QTRY_COMPARE(navigation->steps, QStringList{"go /"});
        QCOMPARE(callRequests("recusar"), 1);
        QCOMPARE(rig->server->requestsTo("/api/call.php").first().json().value("chamada_id").toInteger(), 0);
    }

    // A quick reply declines and sends once to the caller; within its 6 s the screen closes
    // as soon as the server has the message, past them it closes without a word.
    void quickReplySendsOnce_data()
    {
        QTest::addColumn<bool>("serverHangs");
        QTest::newRow("within the limit") << false;
        QTest::newRow("over the limit") << true;
    }
    void quickReplySendsOnce()
    {
        QFETCH(bool, serverHangs);
        state().calls.insert(72, screensCallJson(72, "ana", {{"ana", "aceito"}, {"eu", "tocando"}}));
        if (serverHangs)
            rig->server->injectFault("/api/send.php", FakeChatServer::Fault{.hang = true});
        QVERIFY(load("IncomingCallScreen.qml", incoming("72", {{"caller", "ana"}})));
        harness->click(harness->find("quickReply1"));
        harness->click(harness->find("quickReply2"));
        QTRY_COMPARE(rig->server->requestsTo("/api/send.php").size(), 1);
        QCOMPARE(sentTexts(), QStringList{"ana: Estou em reunião"});
        QCOMPARE(callRequests("recusar"), 1);
        if (serverHangs) {
            rig->clock->advance(5999ms);
            kova::test::runQueuedTurns();
            QVERIFY(navigation->steps.isEmpty());
            rig->clock->advance(1ms);
        }
        QTRY_COMPARE(navigation->steps, QStringList{"pop"});
        QVERIFY(!shows("callSnackBar"));
        if (serverHangs)
            rig->server->dropHeld();
    }

    // A refused message is shown for 3 s before the screen closes.
    void refusedReplyIsShownBeforeClosing()
    {
        state().calls.insert(73, screensCallJson(73, "ana", {{"ana", "aceito"}, {"eu", "tocando"}}));
        rig->server->injectFault("/api/send.php", FakeChatServer::Fault{.status = 403});
        QVERIFY(load("IncomingCallScreen.qml", incoming("73", {{"caller", "ana"}})));
        harness->click(harness->find("quickReply0"));
        QTRY_VERIFY(shows("callSnackBar"));
        QVERIFY(!textOf("callSnackText").isEmpty());
        rig->clock->advance(2999ms);
        kova::test::runQueuedTurns();
        QVERIFY(navigation->steps.isEmpty());
        rig->clock->advance(1ms);
        QTRY_COMPARE(navigation->steps, QStringList{"pop"});
    }

    // Invited into a running call: the sheet opens at once, names the inviter, and the reply
    // goes to the inviter; writing one's own message opens the chat with them instead.
    void invitedUserRepliesToTheInviter_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("step");
        QTest::newRow("quick reply") << "sheetReply3" << QStringList{"bruno: Te ligo mais tarde"} << "pop";
        QTest::newRow("own message") << "sheetWriteOwn" << QStringList{} << "go /chat/";
    }
    void invitedUserRepliesToTheInviter()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, sent);
        QFETCH(QString, step);
        state().calls.insert(74, screensCallJson(74, "ana", {{"ana", "aceito"}, {"bruno", "aceito"}, {"eu", "convidado"}}));
        QVERIFY(load("IncomingCallScreen.qml",
                     incoming("74", {{"caller", "ana"}, {"invited_by", "bruno"}, {"reply_sheet", "1"}})));
        QCOMPARE(textOf("incomingInvitedBy"), QStringLiteral("Responder a bruno"));
        QTRY_VERIFY(shows("quickReplySheetTitle"));
        QCOMPARE(textOf("quickReplySheetTitle"), QStringLiteral("Recusar e responder a bruno"));
        harness->settle();
        harness->click(harness->find(row));
        QTRY_COMPARE(navigation->steps.size(), 1);
        QVERIFY2(navigation->steps.first().startsWith(step), qPrintable(navigation->steps.first()));
        QTRY_COMPARE(sentTexts(), sent);
        QCOMPARE(callRequests("recusar"), 1);
    }

    // The end of another call leaves the screen; the end of this one closes it without a
    // request to the server.
    void endedElsewhereCloses()
    {
        QVERIFY(load("IncomingCallScreen.qml", incoming("75", {{"caller", "ana"}})));
        WsEventRouter* router = harness->container.read(wsEventRouterProvider).get();
        emit router->callEnded(99);
        kova::test::runQueuedTurns();
        QVERIFY(navigation->steps.isEmpty());
        emit router->ringDismissed(75);
        QTRY_COMPARE(navigation->steps, QStringList{"pop"});
        QCOMPARE(rig->server->requestsTo("/api/call.php").size(), 0);
        harness->click(harness->find("incomingAnswer"));
        kova::test::runQueuedTurns();
        QCOMPARE(rig->server->requestsTo("/api/call.php").size(), 0);
    }

    // --- In the call ----------------------------------------------------------------------

    // The caller hears ringing ("Chamando…"), then the duration counts from the first
    // connection.
    void statusFollowsTheCall()
    {
        const Call call = activeCall(true);
        QVERIFY(load("ActiveCallScreen.qml", activeArguments(call)));
        QTRY_COMPARE(textOf("callStatus"), QStringLiteral("Chamando…"));
        QCOMPARE(textOf("callTitle"), QStringLiteral("ana"));
        connectPeer(1, "ana-media", false);
        QTRY_COMPARE(textOf("callStatus"), QStringLiteral("00:00"));
        rig->clock->advance(1000ms);
        QTRY_COMPARE(textOf("callStatus"), QStringLiteral("00:01"));
        rig->clock->advance(3724s);
        QTRY_COMPARE(textOf("callStatus"), QStringLiteral("1:02:05"));
    }

    // Exactly one of the three paths closes the screen: the end button (hang-up, one leave
    // request, closed at once), an end the engine reports (closed 1200 ms later, no leave
    // request), or the screen going away (the engine hung up, no leave request).
    void closesByExactlyOnePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("end button") << "end";
        QTest::newRow("remote end") << "remote";
        QTest::newRow("screen closed") << "closed";
    }
    void closesByExactlyOnePath()
    {
        QFETCH(QString, path);
        const Call call = activeCall(false);
        QVERIFY(load("ActiveCallScreen.qml", activeArguments(call)));
        QTRY_VERIFY(engine().currentCallId() == 80);
        connectPeer(1, "ana-media", false);
        QTRY_COMPARE(textOf("callStatus"), QStringLiteral("00:00"));

        if (path == "end") {
            harness->click(harness->find("callEnd"));
            harness->click(harness->find("callEnd"));
            QTRY_COMPARE(navigation->steps, QStringList{"pop"});
            QTRY_COMPARE(callRequests("sair"), 1);
            QVERIFY(!engine().currentCallId());
        } else if (path == "remote") {
            awaitTask(engine().hangup());
            QTRY_COMPARE(textOf("callStatus"), QStringLiteral("Encerrada"));
            rig->clock->advance(1199ms);
            kova::test::runQueuedTurns();
            QVERIFY(navigation->steps.isEmpty());
            rig->clock->advance(1ms);
            QTRY_COMPARE(navigation->steps, QStringList{"pop"});
        } else {
            harness->view()->setSource({});
            QTRY_VERIFY(!engine().currentCallId());
            QVERIFY(navigation->steps.isEmpty());
        }
        rig->clock->advance(5000ms);
        kova::test::runQueuedTurns();
        QCOMPARE(navigation->steps.size(), path == "closed" ? 0 : 1);
        QCOMPARE(callRequests("sair"), path == "end" ? 1 : 0);
    }

    // A call whose microphone or camera cannot be used ends: the screen names the device
    // until it closes 1200 ms later, the developer log has the failure, and the server,
    // where the call was rung or answered, hears this user leave, so nothing rings on.
    void failedCaptureEndsTheCall_data()
    {
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<QString>("failure");
        QTest::newRow("video call placed without a camera") << true << "Nenhuma câmera encontrada.";
        QTest::newRow("voice call answered without a microphone") << false << "Nenhum microfone encontrado.";
    }
    void failedCaptureEndsTheCall()
    {
        QFETCH(bool, outgoing);
        QFETCH(QString, failure);
        LogCapture log;
        stack->failCapture = [failure] { throw AppException(failure); };
        const std::shared_ptr<CallsRepository> calls = harness->container.read(callsRepositoryProvider);
        std::optional<Call> call;
        if (outgoing) {
            call = awaitTask(calls->ring(0, CallKind::Video, QStringLiteral("ana"))).valueOrNone();
        } else {
            state().calls.insert(81, screensCallJson(81, "ana", {{"ana", "aceito"}, {"eu", "tocando"}}));
            call = awaitTask(calls->answer(81)).valueOrNone();
        }
        QVERIFY(call);
        QVERIFY(load("ActiveCallScreen.qml", activeArguments(*call)));

        QTRY_COMPARE(textOf("callStatus"), failure);
        QVERIFY(shows("callStatus"));
        QVERIFY(log.has(QStringLiteral("getUserMedia falhou: AppException(%1)").arg(failure)));
        QTRY_COMPARE(state().calls.value(call->id).value("estado").toString(), QStringLiteral("encerrada"));
        QCOMPARE(callRequests("sair"), 1);
        rig->clock->advance(1199ms);
        kova::test::runQueuedTurns();
        QVERIFY(navigation->steps.isEmpty());
        rig->clock->advance(1ms);
        QTRY_COMPARE(navigation->steps, QStringList{"pop"});
    }

    // A decline of the main peer makes the end read "Recusada".
    void declinedCallReadsDeclined()
    {
        const Call call = activeCall(true, "audio", {{"ana", "tocando"}});
        QVERIFY(load("ActiveCallScreen.qml", activeArguments(call)));
        QTRY_COMPARE(textOf("callStatus"), QStringLiteral("Chamando…"));
        emit harness->container.read(wsEventRouterProvider)->callDeclined(CallDecline{80, "ana"});
        awaitTask(engine().hangup());
        QTRY_COMPARE(textOf("callStatus"), QStringLiteral("Recusada"));
    }

    // The self view of a one-to-one video call starts in the top-right corner and, dragged
    // and let go, comes to rest in the nearest corner.
    void selfViewSnapsToTheNearestCorner()
    {
        const Call call = activeCall(true, "video");
        QVERIFY(load("ActiveCallScreen.qml", activeArguments(call)));
        QTRY_VERIFY(shows("callVideoLayout"));
        connectPeer(1, "ana-media", true);
        QTRY_VERIFY(shows("callMainVideo"));
        QTRY_VERIFY(shows("callSelfView"));
        QQuickItem* self = harness->find("callSelfView");
        QTRY_COMPARE(QPointF(self->x(), self->y()), QPointF(980, 12));

        // Dragged so that its top-left corner ends at (500, 300): its centre is right of and
        // below the middle, so it rests in the bottom-right corner.
        QWindow* window = harness->view();
        QPoint at(980 + 54, 12 + 74);
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        const QPoint target(500 + 54, 300 + 74);
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(window, at + (target - at) * step / 12, 5);
        QTest::mouseRelease(window, Qt::LeftButton, {}, target);
        QTRY_COMPARE(QPointF(self->x(), self->y()), QPointF(980, 450));
    }

    // The group grid has a tile per participant sending media and one for the own camera.
    void groupGridShowsEveryone()
    {
        const Call call = activeCall(true, "video", {{"ana", "aceito"}, {"bruno", "aceito"}});
        QVERIFY(load("ActiveCallScreen.qml", activeArguments(call)));
        connectPeer(1, "ana-media", true);
        connectPeer(2, "bruno-media", true);
        QTRY_VERIFY(shows("callGroupLayout"));
        QTRY_VERIFY(harness->find("groupTile:peer:ana") && harness->find("groupTile:peer:bruno")
                    && harness->find("groupTile:local"));
    }

    // Inviting a contact: the sheet offers only who is not in the call; a successful invite
    // adds the user to the participant strip.
    void inviteAddsToTheRoster()
    {
        for (const char* name : {"ana", "carla"}) {
            QJsonObject row{{"id", state().nextContactId++}, {"owner_name", "eu"}, {"contact_name", name},
                            {"status", "accepted"}};
            state().contactRows.append(row);
        }
        const Call call = activeCall(true);
        QVERIFY(load("ActiveCallScreen.qml", activeArguments(call)));
        QTRY_VERIFY(engine().currentCallId() == 80);
        awaitTask(harness->container.read(contactsRepositoryProvider)->refresh());
        QTRY_VERIFY(harness->container.read(acceptedContactsProvider)->contacts().size() == 2);

        harness->click(harness->find("callAddParticipant"));
        QTRY_VERIFY(harness->find("inviteCandidate:carla"));
        QVERIFY(!harness->find("inviteCandidate:ana"));
        harness->settle();
        harness->click(harness->find("inviteCandidate:carla"));
        QTRY_COMPARE(callRequests("convidar"), 1);
        QTRY_VERIFY(shows("rosterEntry:carla"));
        QCOMPARE(textOf("callSnackText"), QStringLiteral("Convite enviado."));
    }

    // Recording marks the call at once and tells the other participants by message.
    void recordingTellsTheOthers()
    {
        const Call call = activeCall(true);
        QVERIFY(load("ActiveCallScreen.qml", activeArguments(call)));
        QVERIFY(!shows("callRecordingBadge"));
        harness->click(harness->find("callRecord"));
        QVERIFY(shows("callRecordingBadge"));
        QTRY_COMPARE(sentTexts(), QStringList{"ana: 📹 Esta chamada está sendo gravada."});
        harness->click(harness->find("callRecord"));
        QVERIFY(!shows("callRecordingBadge"));
        QTRY_COMPARE(sentTexts().size(), 2);
        QCOMPARE(sentTexts().last(), QStringLiteral("ana: 🛑 A gravação foi encerrada."));
    }

    // --- History --------------------------------------------------------------------------

    // The history under day headers, narrowed by the search, with the empty texts of a
    // search that finds nothing.
    void historyShowsDaysAndSearches()
    {
        const QDateTime now = rig->clock->now().toLocalTime();
        const auto row = [](const QString& peer, const QString& name, const QString& subtitle, bool missed, const QDateTime& at) {
            return QJsonObject{{"peer", peer}, {"display_peer", name}, {"subtitle", subtitle}, {"missed_highlight", missed},
                               {"sort_time", at.toUTC().toString(Qt::ISODate)}};
        };
        state().callHistory.insert("eu", QJsonArray{row("ana", "Ana Souza", "Chamada conectada", false, now.addSecs(-60)),
                                                    row("joana", "Jo", "Chamada não atendida", true, now.addDays(-1)),
                                                    row("grp:3", "", "Chamada recusada", false, now.addDays(-1))});
        QVERIFY(load("CallsScreen.qml", {}, {420, 760}));
        QTRY_VERIFY(shows("callsList"));
        QTRY_VERIFY(harness->find("callsDay:Hoje") && harness->find("callsDay:Ontem"));
        QVERIFY(harness->find("callEntry:ana") && harness->find("callEntry:joana") && harness->find("callEntry:grp:3"));
        QCOMPARE(harness->countVisibleTexts("Grupo"), 1);

        harness->type(harness->find("callsSearch"), "ana");
        QTRY_VERIFY(!harness->find("callEntry:grp:3"));
        QVERIFY(harness->find("callEntry:ana") && harness->find("callEntry:joana"));
        QVERIFY(shows("callsSearchClear"));

        harness->type(harness->find("callsSearch"), "zzz");
        QTRY_VERIFY(shows("callsEmpty"));
        QCOMPARE(harness->countVisibleTexts("Nenhuma ligação encontrada"), 1);
        harness->click(harness->find("callsSearchClear"));
        QTRY_VERIFY(shows("callsList"));
    }

    // A failed load shows the failure and offers to try again; the next answer replaces it.
    void failedHistoryCanBeLoadedAgain()
    {
        rig->server->injectFault("/api/call.php", FakeChatServer::Fault{.status = 500, .times = 1});
        QVERIFY(load("CallsScreen.qml", {}, {420, 760}));
        QTRY_VERIFY(shows("callsError"));
        QCOMPARE(harness->countVisibleTexts("Falha ao carregar histórico."), 1);
        QQuickItem* error = harness->find("callsError");
        QVERIFY(error->findChild<QQuickItem*>("emptyStateSubtitle")->property("text").toString().startsWith("Bad state: "));
        QQuickItem* retry = error->findChild<QQuickItem*>("emptyStateAction");
        QVERIFY(retry && retry->isVisible());
        harness->click(retry);
        QTRY_VERIFY(shows("callsEmpty"));
        QCOMPARE(harness->countVisibleTexts("Sem ligações ainda"), 1);
    }
};

KOVA_TEST_MAIN(TestCallScreens)
#include "tst_call_screens.moc"
