/*
 * Runs the WebSocket event router against a fake server and checks what it stores, shows,
 * refetches and signals for each kind of frame. A frame goes from the server through the real
 * client to the router, whose effects land in recording doubles for the message engine, the call
 * engine, the notifier and the window, or in the local cache database. init() rebuilds the whole
 * set for each test and returns only after the server's first "ws:ready", so tests start on a live
 * connection. Time comes from the rig's clock, which moves when a test advances it. Since silence
 * can't be waited for, tests that expect no notification send a sentinel message afterwards and
 * check that only the sentinel was shown.
 */
#include "app/notification_click_navigation.h"
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/conversation/dm_conversation_id.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/notifications/call_ringtone_store.h"
#include "data/notifications/notification_prefs_provider.h"
#include "data/session/session_generation_provider.h"
#include "data/session/session_sources_provider.h"
#include "data/storage/secure_storage_service.h"
#include "data/ws/evento_reenviado.h"
#include "data/ws/ws_client.h"
#include "data/ws/ws_client_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/calls/data/webrtc_call_service.h"
#include "features/calls/data/call_signaling.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/conversations_repository.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "platform/notifications/desktop_notifier_provider.h"
#include "platform/window/window_controller_provider.h"
#include "services/session/open_session_provider.h"
#include "services/ws/ws_event_router.h"
#include "services/ws/ws_event_router_provider.h"
#include "services/ws/ws_message_sink.h"
#include "services/ws/ws_message_sink_provider.h"
#include "support/fake_server/fake_auth_state.h"
#include "support/fake_server/fake_ws_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/fake_window_controller.h"
#include "support/platform/in_memory_key_value_store.h"
#include "support/platform/recording_desktop_notifier.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// The messages engine as the router sees it: records every request.
class RecordingSink final : public WsMessageSink {
public:
    // The event is recorded before the optional wait, so a test can see that a store has begun
    // while the clock stands still. With slowStores set, the task finishes only once the test has
    // advanced that clock by kSlowStore.
    QCoro::Task<> messageStored(QJsonObject event) override
    {
        persisted << event;
        if (slowStores) {
            auto waiting = slowStores->sleep(kSlowStore);
            co_await waiting;
        }
    }
    // Flattens the call into one string, such as "9 read played" or "9 delivered -", so receipts()
    // can compare id, status and the played flag in one go.
    QCoro::Task<> applyReceiptStatus(qint64 id, QString status, bool played) override
    {
        receipts << QStringLiteral("%1 %2 %3").arg(id).arg(status).arg(played ? "played" : "-");
        co_return;
    }
    // The request is noted before the throw, so a refetch that fails still shows up in refetches.
    QCoro::Task<> refresh(qint64 id) override
    {
        refetches << QStringLiteral("conversation %1").arg(id);
        if (refetchFails)
            throw std::runtime_error("refetch offline");
        co_return;
    }
    QCoro::Task<> refreshByPeer(QString peer) override
    {
        refetches << QStringLiteral("peer %1").arg(peer);
        co_return;
    }
    // The three refetch methods write to one list under different prefixes ("conversation",
    // "peer", "active"), so a comparison of refetches checks which one was called as well as the
    // id and the order.
    QCoro::Task<> refreshActive(qint64 id) override
    {
        refetches << QStringLiteral("active %1").arg(id);
        co_return;
    }
    QCoro::Task<> flushOutbox() override
    {
        ++drains;
        co_return;
    }
    QCoro::Task<> runFullSync() override
    {
        ++fullSyncs;
        co_return;
    }

    // Holds the full envelope, not only its "data", which lets a test compare it with the frame it
    // sent.
    QList<QJsonObject> persisted;
    QStringList receipts;
    QStringList refetches;
    int drains = 0;
    int fullSyncs = 0;
    bool refetchFails = false;
    /// When set, each store takes kSlowStore on this clock.
    std::shared_ptr<Clock> slowStores;
    // Equal to the amount notificationsOfAnEndedSessionOpenNothing() advances the clock by; the
    // two share this constant so that the held store is released exactly then.
    static constexpr std::chrono::milliseconds kSlowStore{1000};
};

// The call engine: records what it is asked and holds the call the test gives it.
class RecordingCallEngine final : public WebrtcCallService {
public:
    QCoro::Task<bool> onSignal(CallSignal signal) override
    {
        signals_ << signal;
        co_return true;
    }
    QCoro::Task<> hangup() override
    {
        // Only counts. It leaves current as it was, so a test that sends several end events must
        // clear current itself.
        ++hangups;
        co_return;
    }
    void syncParticipants(qint64 callId, const QJsonArray& participants) override { syncs << qMakePair(callId, participants); }
    std::optional<qint64> currentCallId() const override { return current; }

    QList<CallSignal> signals_;
    int hangups = 0;
    QList<QPair<qint64, QJsonArray>> syncs;
    // Set by the test before it sends an end event; the router's choice to hang up is checked
    // against this id. Empty stands for an engine that holds no call.
    std::optional<qint64> current;
};

// Takes the place of the ringtone store and finishes at once, so nothing is mirrored during the
// tests.
class SilentRingtones final : public CallRingtoneStore {
public:
    QCoro::Task<> mirror(std::optional<QString>, std::optional<QString>) override { co_return; }
};

// The number is also written out in expected strings such as "conversation 77" and "/chat/77", so
// a change here must be made there too.
constexpr qint64 kGroup = 77;

// Puts the name under "event". Rows that need the name under "type", or a mark beside "data"
// instead of inside it, build their object by hand.
QJsonObject messageEvent(QJsonObject data, const QString& name = QStringLiteral("message:new"))
{
    return QJsonObject{{"event", name}, {"data", data}};
}

} // namespace

// One slot per behaviour, with a _data() slot where the behaviour is a table of cases. The members
// are replaced by init() for each row, so counters such as drains and shown start afresh and
// expected values can be absolute.
class TestWsEventRouter : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    std::shared_ptr<RecordingSink> m_sink;
    std::shared_ptr<RecordingCallEngine> m_engine;
    std::shared_ptr<RecordingDesktopNotifier> m_notifier;
    std::shared_ptr<FakeWindowController> m_window;
    std::shared_ptr<Router> m_router;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<ConversationsRepository> m_sidebar;
    std::shared_ptr<WsClient> m_client;
    std::shared_ptr<WsEventRouter> m_events;
    // Records what the client publishes, starting with the greeting at index 0. deliver() searches
    // it to learn that a frame has come through.
    std::unique_ptr<QSignalSpy> m_received;

    ProviderContainer& container() { return *m_rig->container; }
    // A running total of sidebar requests since the server was set up. Tests take the value first
    // and compare differences, because requests from the start of the session may already be in
    // it.
    int sidebarFetches() { return int(m_rig->server->requestsTo(ConversationsApi::sidebarPath).size()); }

    /// Sends a frame from the server and waits until the client has published it.
    void deliver(const QJsonObject& event)
    {
        // The search starts at this index, so an equal frame delivered earlier in the same test
        // can't be taken for the new one.
        const qsizetype before = m_received->size();
        sendWsFrame(*m_rig->server, event);
        // Pongs may come in between when the clock passed a ping.
        auto arrived = [&] {
            for (qsizetype i = before; i < m_received->size(); ++i)
                if (m_received->at(i).first().toJsonObject() == event)
                    return true;
            return false;
        };
        // Waits for the client's signal and not for the router's asynchronous work. Effects that
        // pass through the store, the database or the network need their own QTRY check after this
        // call. On a timeout the macro records a failure and returns from deliver() only, so the
        // calling test runs on.
        QTRY_VERIFY(arrived());
    }

    /// A message that is notified, to prove that everything before it was handled.
    void deliverSentinel()
    {
        const qsizetype before = m_notifier->shown.size();
        // Conversation 901 is not used as an open or muted conversation by the tests, and "zeca"
        // is not the signed-in user, so neither can hold the sentinel back. It does carry a
        // conversation_id and so depends on the group switch being on.
        deliver(messageEvent({{"conversation_id", 901}, {"sender", "zeca"}, {"preview", "sentinela"}}));
        // Expects exactly one more notification than before. One that was wrongly shown for an
        // earlier event is caught here or by the caller's check of the total.
        QTRY_COMPARE(m_notifier->shown.size(), before + 1);
        QCOMPARE(m_notifier->shown.last().body, QStringLiteral("sentinela"));
    }

    void setPrefs(bool messages, bool groups)
    {
        NotificationPrefs prefs;
        prefs.messages = messages;
        prefs.groupMessages = groups;
        // Waits for the save to finish, so the next frame is sent with the new switches already
        // stored.
        awaitTask(container().read(notificationPrefsProvider)->save(prefs));
    }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false\nkova.debug=false\nkova.info=false\nkova.warning=false"); }

    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        FakeAuthState& auth = m_rig->server->state().auth;
        auth.addAccount(FakeAccount{.name = "eu", .password = "x"});
        // Ties the token to the account on the server's side; the cookie stored next carries the
        // same token, so the client's requests count as signed in as "eu".
        auth.sessions.insert("tok", "eu");
        QVERIFY(container().read(cookieJarProvider)
                    ->store({QNetworkCookie(FakeAuthState::kSessionCookie, "tok")}, m_rig->server->baseUrl()));

        m_sink = std::make_shared<RecordingSink>();
        m_engine = std::make_shared<RecordingCallEngine>();
        m_notifier = std::make_shared<RecordingDesktopNotifier>();
        m_window = std::make_shared<FakeWindowController>();
        m_router = std::make_shared<Router>(RouterSessionState::Authenticated);
        // The doubles go in before the router and the client are read from the container further
        // down, so that those are built on them. Moving an override below those reads risks
        // leaving the real object in use.
        container().overrideWithValue<ConnectivitySource>(connectivitySourceProvider, std::make_shared<FakeConnectivitySource>());
        container().overrideWithValue(currentUsernameProvider, std::make_shared<QString>("eu"));
        container().overrideWithValue<WsMessageSink>(wsMessageSinkProvider, m_sink);
        container().overrideWithValue<DesktopNotifier>(desktopNotifierProvider, m_notifier);
        container().overrideWithValue<WindowController>(windowControllerProvider, m_window);
        container().overrideWithValue(routerProvider, m_router);
        container().overrideWithValue(secureStorageServiceProvider,
                                      std::make_shared<SecureStorageService>(std::make_shared<InMemoryKeyValueStore>()));
        container().overrideWithValue<CallRingtoneStore>(callRingtoneStoreProvider, std::make_shared<SilentRingtones>());
        m_db = container().read(appDatabaseProvider);
        auto api = std::make_shared<ConversationsApi>(container().read(sessionlessApiClientProvider));
        // Shares the database held in m_db, so a row a test writes there can reach the sidebar
        // that the router consults.
        m_sidebar = std::make_shared<ConversationsRepository>(api, "eu", m_db);
        // What "eu"'s session scope hands the router when it opens (the engine is the sink).
        container().read(openSessionProvider)->hold(std::make_shared<SessionObjects>(SessionObjects{"eu", nullptr, m_sidebar, m_engine}));

        // Far from the epoch the throttles start from, on a whole second.
        m_rig->clock->advance(std::chrono::milliseconds(1000 - m_rig->clock->nowMs() % 1000));

        m_events = container().read(wsEventRouterProvider);
        startWsEventRouter(container());
        followNotificationClicks(container(), *m_events); // as start-up wires it
        m_client = container().read(wsClientProvider);
        // Must exist before connect(), or the greeting could be missed. Tests rely on it being
        // counted: after one reconnect the size is 2.
        m_received = std::make_unique<QSignalSpy>(m_client.get(), &WsClient::events);
        m_client->connect();
        // The server greets every connection with a "ws:ready".
        QTRY_COMPARE(m_received->size(), 1);
        QCOMPARE(WsEventRouter::eventName(m_received->first().first().toJsonObject()), QStringLiteral("ws:ready"));
    }

    void cleanup()
    {
        // The spy goes first because it watches m_client. The test's own references are dropped
        // before disposeAll(), and the rig goes last because container() reaches the container
        // through it. The sink, engine, notifier, window and router stay until the next init()
        // replaces them.
        m_received.reset();
        m_events.reset();
        m_client.reset();
        m_sidebar.reset();
        m_db.reset();
        container().disposeAll();
        m_rig.reset();
    }

    // --- Messages ------------------------------------------------------------------------

    void notificationMatrix_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<qint64>("active");
        QTest::addColumn<bool>("messagesOn");
        QTest::addColumn<bool>("groupsOn");
        QTest::addColumn<bool>("notified");

        // Has no conversation_id, which makes it a direct message: it follows the messages switch,
        // and its conversation is worked out from the sender. The group event has the id and
        // follows the groups switch.
        const QJsonObject dm{{"sender", "bia"}, {"peer", "eu"}, {"preview", "oi"}};
        const QJsonObject group{{"conversation_id", kGroup}, {"sender", "bia"}, {"preview", "oi"}};
        // Takes the object by value and returns the changed copy, so the shared dm and group
        // objects stay the same for the other rows.
        auto with = [](QJsonObject data, const char* key, const QJsonValue& value) {
            data.insert(QLatin1String(key), value);
            return data;
        };
        //                                       event                                                active  msgs   groups notified
        QTest::newRow("direct message") << messageEvent(dm) << qint64(-1) << true << true << true;
        QTest::newRow("group message") << messageEvent(group) << qint64(-1) << true << true << true;
        QTest::newRow("type key, no event key") << QJsonObject{{"type", "message:new"}, {"data", group}} << qint64(-1) << true
                                                << true << true;
        // Event names are matched with their case, so "Message:New" is not treated as a message.
        // The sender is compared without case: in the next row "EU" still counts as "eu".
        QTest::newRow("name in other case") << messageEvent(group, "Message:New") << qint64(-1) << true << true << false;
        QTest::newRow("own message, other case") << messageEvent(with(group, "sender", "EU")) << qint64(-1) << true << true
                                                 << false;
        QTest::newRow("open conversation") << messageEvent(group) << kGroup << true << true << false;
        // The frame has no conversation id, so the router has to derive the same id from "bia" to
        // see that this chat is the open one.
        QTest::newRow("open direct conversation") << messageEvent(dm) << dmConversationId(u"bia") << true << true << false;
        QTest::newRow("system line") << messageEvent(with(group, "sender", "__system__")) << qint64(-1) << true << true << false;
        // The replay mark is accepted as true, 1 or "TRUE" in the data, and as "1" beside it. The
        // rows with 0 and "yes" show that the mere presence of the key is not enough.
        QTest::newRow("replay true") << messageEvent(with(group, "_replay", true)) << qint64(-1) << true << true << false;
        QTest::newRow("replay 1") << messageEvent(with(group, "_replay", 1)) << qint64(-1) << true << true << false;
        QTest::newRow("replay \"TRUE\"") << messageEvent(with(group, "_replay", "TRUE")) << qint64(-1) << true << true << false;
        QTest::newRow("replay at top level") << QJsonObject{{"event", "message:new"}, {"_replay", "1"}, {"data", group}}
                                             << qint64(-1) << true << true << false;
        QTest::newRow("replay 0 is not one") << messageEvent(with(group, "_replay", 0)) << qint64(-1) << true << true << true;
        QTest::newRow("replay \"yes\" is not one") << messageEvent(with(group, "_replay", "yes")) << qint64(-1) << true << true
                                                   << true;
        QTest::newRow("direct switch off") << messageEvent(dm) << qint64(-1) << false << true << false;
        QTest::newRow("direct, group switch off") << messageEvent(dm) << qint64(-1) << true << false << true;
        QTest::newRow("group switch off") << messageEvent(group) << qint64(-1) << true << false << false;
        // A preview of nothing but white space counts as empty, so there is no text to show.
        QTest::newRow("blank preview") << messageEvent(with(group, "preview", "  \n")) << qint64(-1) << true << true << false;
        QTest::newRow("no target") << messageEvent({{"sender", "eu"}, {"peer", "eu"}, {"preview", "oi"}}) << qint64(-1) << true
                                   << true << false;
    }
    void notificationMatrix()
    {
        QFETCH(QJsonObject, event);
        QFETCH(qint64, active);
        QFETCH(bool, messagesOn);
        QFETCH(bool, groupsOn);
        QFETCH(bool, notified);

        setPrefs(messagesOn, groupsOn);
        // Set before the frame is sent, because the router compares the event's conversation with
        // this value when it handles the event.
        m_events->setActiveConversationId(active);
        deliver(event);
        if (notified) {
            QTRY_COMPARE(m_notifier->shown.size(), 1);
            QCOMPARE(m_notifier->shown.first().body, QStringLiteral("oi"));
            QVERIFY(!m_notifier->shown.first().silent);
            // Stored before it was shown.
            QCOMPARE(m_sink->persisted.size(), 1);
            QCOMPARE(m_sink->persisted.first(), event);
        } else {
            // The sentinel follows the group switch, so a row that turned it off would otherwise
            // suppress the sentinel too and time out.
            setPrefs(true, true);
            deliverSentinel();
            // The one notification is the sentinel's; a second would mean that the row's event had
            // been shown.
            QCOMPARE(m_notifier->shown.size(), 1);
        }
    }

    void mutedConversationIsNotNotified()
    {
        awaitTask(m_db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", kGroup}, {"type", "group"}, {"title", "Turma"}, {"updated_at", 1}, {"is_muted", true}})));
        // The muted flag reaches the router through the sidebar's list, not straight from the
        // database. Sending the message before the lookup finds the row would test an unknown
        // conversation, which is notified.
        m_sidebar->watch();
        QTRY_VERIFY(m_sidebar->lookupIgnorandoFiltro(kGroup).has_value());
        deliver(messageEvent({{"conversation_id", kGroup}, {"sender", "bia"}, {"preview", "oi"}}));
        deliverSentinel();
        QCOMPARE(m_notifier->shown.size(), 1);
    }

    // The stored row starts with two unread. A message from "bia" makes it 3, while an own message
    // (again matched without case) or one in the open conversation leaves it at 2. A system line
    // is counted as unread although the notification table shows that it is never announced.
    void sidebarRowAndUnreadCount_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<qint64>("active");
        QTest::addColumn<qint64>("unread");
        QTest::newRow("other user") << "bia" << qint64(-1) << qint64(3);
        QTest::newRow("own message") << "Eu" << qint64(-1) << qint64(2);
        QTest::newRow("open conversation") << "bia" << kGroup << qint64(2);
        QTest::newRow("system line") << "__system__" << qint64(-1) << qint64(3);
    }
    void sidebarRowAndUnreadCount()
    {
        QFETCH(QString, sender);
        QFETCH(qint64, active);
        QFETCH(qint64, unread);
        awaitTask(m_db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", kGroup}, {"type", "group"}, {"title", "Turma"}, {"updated_at", 1}, {"unread_count", 2}})));
        m_events->setActiveConversationId(active);
        deliver(messageEvent({{"conversation_id", kGroup}, {"sender", sender}, {"preview", "novidade"}, {"id", 500}, {"_seq", 41}}));
        // The row was written above, so the lookup has a value to dereference. The preview is
        // polled because the update arrives asynchronously; once it is there, the unread count is
        // compared without waiting, which requires both to be written together or the count first.
        QTRY_COMPARE(awaitTask(m_db->conversationById(kGroup))->lastPreview, std::optional<QString>("novidade"));
        QCOMPARE(awaitTask(m_db->conversationById(kGroup))->unreadCount, unread);
        // The "_seq" of the frame is kept as the last sequence number seen, and it is stored
        // separately from the row, so it gets its own wait.
        QTRY_COMPARE(awaitTask(m_db->getGlobalWsSeq()), std::optional<qint64>(41));
        QCOMPARE(m_sink->refetches, QStringList{"conversation 77"});
    }

    void aFailedRefetchIsLoggedAndLaterEventsGoOn()
    {
        // Makes refresh() throw. The test then needs three things: a log line with the exception's
        // text, the notification for the same event, and normal handling of the next one.
        m_sink->refetchFails = true;
        {
            LogCapture log;
            deliver(messageEvent({{"conversation_id", kGroup}, {"sender", "zeca"}, {"preview", "novidade"}}));
            QTRY_VERIFY(log.has(QStringLiteral("[ws-router] message refetch failed")));
            QVERIFY(log.lines().join('\n').contains(QStringLiteral("refetch offline")));
        }
        // The event's own handling went on past the failed refetch.
        QTRY_COMPARE(m_notifier->shown.size(), 1);
        // Sets the same rules as initTestCase() again once the capture has ended, so the tests
        // that follow stay quiet.
        QLoggingCategory::setFilterRules("qt.httpserver.warning=false\nkova.debug=false\nkova.info=false\nkova.warning=false");
        deliverSentinel();
        // The second entry comes from the sentinel and shows that the failure did not stop later
        // refetches.
        QCOMPARE(m_sink->refetches, (QStringList{"conversation 77", "conversation 901"}));
    }

    void directMessageTargetsTheSender()
    {
        // Without a conversation_id the refetch goes by peer, which is the sender as spelled in
        // the frame ("Bia") and not the "peer" field, since that names this user. The title
        // prefers sender_label to the sender's name.
        deliver(messageEvent({{"sender", "Bia"}, {"peer", "eu"}, {"preview", "oi"}, {"sender_label", "Beatriz"}}));
        QTRY_COMPARE(m_notifier->shown.size(), 1);
        QCOMPARE(m_sink->refetches, QStringList{"peer Bia"});
        QCOMPARE(m_notifier->shown.first().title, QStringLiteral("Beatriz"));
        // A click brings the window forward and opens the sender's chat.
        m_window->minimized = true;
        m_notifier->click();
        // The order matters: a minimized window is restored first, then shown, then given the
        // focus.
        QCOMPARE(m_window->actions, (QStringList{"restore", "show", "focus"}));
        QCOMPARE(m_router->location(), QStringLiteral("/chat/%1").arg(dmConversationId(u"Bia")));
    }

    // Notifications belong to the session they were shown in.
    void notificationsOfAnEndedSessionOpenNothing()
    {
        // Taken before anything is clicked; each later click must leave the router at this
        // location.
        const QString before = m_router->location();
        deliver(messageEvent({{"conversation_id", kGroup}, {"sender", "bia"}, {"preview", "oi"}}));
        QTRY_COMPARE(m_notifier->shown.size(), 1);
        container().read(sessionGenerationProvider)->advance(); // another session began
        m_notifier->click();
        QCOMPARE(m_router->location(), before);

        // A message whose session ends while it is being stored shows nothing.
        m_sink->slowStores = m_rig->clock;
        deliver(messageEvent({{"conversation_id", kGroup}, {"sender", "bia"}, {"preview", "tarde"}}));
        // Waits until the store has begun. It is now held by the clock, so advancing the
        // generation next ends the session in the middle of the store, before the message could be
        // shown.
        QTRY_COMPARE(m_sink->persisted.size(), 2);
        container().read(sessionGenerationProvider)->advance();
        m_rig->clock->advance(RecordingSink::kSlowStore);
        m_sink->slowStores.reset();
        deliverSentinel();
        // The first message and the sentinel make two; "tarde" would have been the third. That
        // places the router's session check after the store and not only at the event's arrival.
        QCOMPARE(m_notifier->shown.size(), 2);

        // The session's end takes back what it showed; its clicks open nothing.
        container().read(sessionSourcesProvider)->stopAll();
        QTRY_COMPARE(m_notifier->closed, QStringList{m_notifier->shown.at(1).payload}); // the first went with its click
        m_notifier->click();
        QCOMPARE(m_router->location(), before);
    }

    void groupTitleAndSanitisedText()
    {
        awaitTask(m_db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", kGroup}, {"type", "group"}, {"title", " Turma "}, {"updated_at", 1}})));
        // A NUL and an unpaired high surrogate sit between "oi" and "!". Both must be dropped from
        // the notification's text, giving "oi!".
        const QString broken = QStringLiteral("oi") + QChar(0) + QChar(0xD800) + QStringLiteral("!");
        deliver(messageEvent({{"conversation_id", kGroup}, {"sender", "bia"}, {"preview", broken}}));
        QTRY_COMPARE(m_notifier->shown.size(), 1);
        // The stored title " Turma " is trimmed and joined with the sender, so a group
        // notification names both.
        QCOMPARE(m_notifier->shown.first().title, QStringLiteral("Turma — bia"));
        QCOMPARE(m_notifier->shown.first().body, QStringLiteral("oi!"));
        m_notifier->click();
        QCOMPARE(m_router->location(), QStringLiteral("/chat/77"));
    }

    // Checks a limit of one sidebar refresh per 1000 ms with a trailing one. init() put the clock
    // on a whole second, so the offsets used here can be read as times from 0.
    void sidebarRefreshThrottle()
    {
        const int before = sidebarFetches();
        // Sent by this user, so no notification is involved; the changing id keeps the frames
        // distinct.
        auto event = [](int n) { return messageEvent({{"conversation_id", kGroup}, {"sender", "eu"}, {"id", n}}); };
        deliver(event(1)); // t = 0: at once
        QTRY_COMPARE(sidebarFetches(), before + 1);
        m_rig->clock->advance(300ms);
        deliver(event(2)); // t = 300: a trailing refresh at t = 1000
        m_rig->clock->advance(300ms);
        deliver(event(3)); // t = 600: nothing more
        // Now at t = 999, one millisecond before the trailing refresh is due, so the count must
        // not have moved.
        m_rig->clock->advance(399ms);
        QCOMPARE(sidebarFetches(), before + 1);
        m_rig->clock->advance(1ms);
        QTRY_COMPARE(sidebarFetches(), before + 2);
        // The trailing refresh counts as the last one: the next event waits for its turn.
        m_rig->clock->advance(500ms);
        // Sent at t = 1500, 500 ms after the trailing refresh at 1000, so it has to wait until
        // 2000. If only immediate refreshes counted, the last would be the one at 0 and this event
        // would fetch at once.
        deliver(event(4));
        m_rig->clock->advance(499ms);
        m_rig->clock->advance(1ms);
        QTRY_COMPARE(sidebarFetches(), before + 3);
        m_rig->clock->advance(5000ms);
        // An awaited refresh serves as the marker here: a leftover timer that fired during the
        // 5000 ms would have raised the count beyond one more.
        awaitTask(m_sidebar->refresh());
        QCOMPARE(sidebarFetches(), before + 4); // only the one just awaited
    }

    // --- Receipts, reactions, reconnects ---------------------------------------------------

    void receipts_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QStringList>("applied");
        QTest::newRow("delivered") << QJsonObject{{"message_id", 9}, {"status", "delivered"}} << QStringList{"9 delivered -"};
        QTest::newRow("read, played 1") << QJsonObject{{"message_id", "9"}, {"status", "read"}, {"played", 1}}
                                        << QStringList{"9 read played"};
        QTest::newRow("played true") << QJsonObject{{"message_id", 9}, {"status", "read"}, {"played", true}}
                                     << QStringList{"9 read played"};
        QTest::newRow("played \"1\"") << QJsonObject{{"message_id", 9}, {"status", "read"}, {"played", "1"}}
                                      << QStringList{"9 read -"};
        QTest::newRow("status in other case") << QJsonObject{{"message_id", 9}, {"status", "Delivered"}} << QStringList{};
        QTest::newRow("id not a number") << QJsonObject{{"message_id", "abc"}, {"status", "read"}} << QStringList{};
        QTest::newRow("id 0") << QJsonObject{{"message_id", 0}, {"status", "read"}} << QStringList{};
    }
    void receipts()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QStringList, applied);
        deliver({{"event", "receipt:status"}, {"data", data}});
        // Compared without waiting, so the router has to call the sink by the time the client's
        // signal has reached the spy.
        QCOMPARE(m_sink->receipts, applied);
    }

    // An event's sequence number is kept only while a session scope is open, whichever
    // family the event belongs to: between sessions the event is nobody's.
    void theSequenceIsKeptOnlyWhileASessionIsOpen_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<bool>("open");
        const QJsonObject message =
            messageEvent({{"conversation_id", kGroup}, {"sender", "bia"}, {"preview", "oi"}, {"id", 500}, {"_seq", 41}});
        const QJsonObject receipt{{"event", "receipt:status"},
                                  {"data", QJsonObject{{"message_id", 9}, {"status", "read"}, {"_seq", 41}}}};
        for (const bool open : {true, false}) {
            const char* when = open ? "session open" : "no session";
            QTest::addRow("message, %s", when) << message << open;
            QTest::addRow("receipt, %s", when) << receipt << open;
        }
    }
    void theSequenceIsKeptOnlyWhileASessionIsOpen()
    {
        QFETCH(QJsonObject, event);
        QFETCH(bool, open);
        // The test releases the very objects that init() handed over, which leaves no session open
        // while the connection stays up and frames still arrive.
        const std::shared_ptr<OpenSession> session = container().read(openSessionProvider);
        if (!open)
            session->release(session->objects().get());
        deliver(event);
        if (open)
            QTRY_COMPARE(awaitTask(m_db->getGlobalWsSeq()), std::optional<qint64>(41));
        else // a store would have been queued on the cache's worker before this read
            QCOMPARE(awaitTask(m_db->getGlobalWsSeq()), std::optional<qint64>());
    }

    void reactionRefetchesTheOpenConversation()
    {
        deliver({{"event", "reaction:update"}, {"data", QJsonObject{{"message_id", 3}}}});
        // With no conversation open there is nothing to refetch, and the event is dropped rather
        // than kept for later: setting the conversation afterwards yields one refetch, from the
        // second event.
        QCOMPARE(m_sink->refetches, QStringList{});
        m_events->setActiveConversationId(12);
        deliver({{"event", "reaction:update"}});
        QCOMPARE(m_sink->refetches, QStringList{"active 12"});
    }

    // Follows three effects of a greeting. The outbox is drained on each one; the sidebar and the
    // open conversation are refreshed when something may have been missed; a full sync comes on
    // top unless one ran within the last 30 seconds.
    void readyCatchUp()
    {
        // The server's greeting at connect was the first "ws:ready": nothing but the drain.
        QCOMPARE(m_sink->fullSyncs, 0);
        QCOMPARE(m_sink->drains, 1);
        const int fetches = sidebarFetches();
        m_events->setActiveConversationId(5);
        auto ready = [](const QJsonValue& data) {
            QJsonObject event{{"event", "ws:ready"}};
            if (!data.isUndefined())
                event.insert("data", data);
            return event;
        };

        deliver(ready(QJsonObject{{"gap", true}}));
        QCOMPARE(m_sink->fullSyncs, 1);
        QCOMPARE(m_sink->refetches, QStringList{"active 5"});
        QTRY_COMPARE(sidebarFetches(), fetches + 1);

        m_rig->clock->advance(10s);
        // A default QJsonValue is null, not undefined, so this frame carries "data": null. It says
        // nothing about a gap and is treated as a possible one, but the sync 10 seconds earlier
        // holds back another.
        deliver(ready(QJsonValue())); // within 30 s of the sync: refreshes only
        QCOMPARE(m_sink->fullSyncs, 1);
        QCOMPARE(m_sink->refetches.size(), 2);
        QTRY_COMPARE(sidebarFetches(), fetches + 2);

        // 40 seconds have now passed since the sync, so the 30-second limit can't be what prevents
        // one for the next two greetings; the value of "gap" is.
        m_rig->clock->advance(30s);
        deliver(ready(QJsonObject{{"gap", false}})); // nothing was missed
        deliver(ready(QJsonObject{{"gap", "true"}})); // present and not true: same
        QCOMPARE(m_sink->fullSyncs, 1);

        deliver(ready(QJsonObject{{"other", 1}})); // no "gap": a sync
        QCOMPARE(m_sink->fullSyncs, 2);
        // One for the greeting at connect and one for each of the five sent here, including those
        // that reported no gap.
        QCOMPARE(m_sink->drains, 6);
    }

    void reconnectAfterADropCatchesUp()
    {
        dropWebSockets(*m_rig->server);
        QTRY_VERIFY(!m_client->isConnected());
        // The client's wait before reconnecting runs on the rig's clock, so without this step no
        // second greeting would come.
        m_rig->clock->advance(1s);
        QTRY_COMPARE(m_received->size(), 2); // the new connection's "ws:ready"
        QCOMPARE(m_sink->drains, 2);
        QCOMPARE(m_sink->fullSyncs, 1); // the server could not tell what was missed
    }

    // --- Calls -----------------------------------------------------------------------------

    void ringEvents_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<bool>("published");
        const QJsonObject call{{"id", 31}, {"conversation_id", 4}, {"estado", "tocando"}, {"iniciado_por", "bia"}};
        QJsonObject mine = call;
        mine.insert("iniciado_por", "eu");
        QJsonObject mineOtherCase = call;
        mineOtherCase.insert("iniciado_por", "EU");
        QJsonObject zero = call;
        zero.insert("id", 0);
        QTest::newRow("nested call") << QJsonObject{{"event", "chamada:tocando"}, {"data", QJsonObject{{"chamada", call}}}} << true;
        QTest::newRow("payload is the call") << QJsonObject{{"type", "call:ring"}, {"data", call}} << true;
        QTest::newRow("started by this user") << QJsonObject{{"event", "chamada:nova"}, {"data", mine}} << false;
        QTest::newRow("initiator in other case") << QJsonObject{{"event", "chamada:novo"}, {"data", mineOtherCase}} << true;
        QTest::newRow("call id 0") << QJsonObject{{"event", "chamada:tocando"}, {"data", zero}} << false;
        QTest::newRow("no call") << QJsonObject{{"event", "chamada:tocando"}, {"data", QJsonObject{{"x", 1}}}} << false;
    }
    void ringEvents()
    {
        QFETCH(QJsonObject, event);
        QFETCH(bool, published);
        QSignalSpy rings(m_events.get(), &WsEventRouter::incomingCall);
        deliver(event);
        QCOMPARE(rings.size(), published ? 1 : 0);
        if (published)
            QCOMPARE(rings.first().first().value<Call>().id, 31);
    }

    // callEnded is emitted for any usable call id, so the interface can close whatever it shows,
    // while the engine hangs up only if it holds that same call. With 31 ended and 32 held, the
    // signal comes once and hangups stays 0.
    void endEventHangsUpOnlyTheMatchingCall_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<std::optional<qint64>>("current");
        QTest::addColumn<int>("ended");
        QTest::addColumn<int>("hangups");
        QTest::newRow("the engine's call") << QJsonObject{{"id", 31}} << std::optional<qint64>(31) << 1 << 1;
        QTest::newRow("another call") << QJsonObject{{"id", 31}} << std::optional<qint64>(32) << 1 << 0;
        QTest::newRow("no call held") << QJsonObject{{"chamada", QJsonObject{{"id", 31}}}} << std::optional<qint64>() << 1 << 0;
        QTest::newRow("no usable call") << QJsonObject{{"x", 1}} << std::optional<qint64>(31) << 0 << 0;
    }
    void endEventHangsUpOnlyTheMatchingCall()
    {
        QFETCH(QJsonObject, data);
        QFETCH(std::optional<qint64>, current);
        QFETCH(int, ended);
        QFETCH(int, hangups);
        m_engine->current = current;
        QSignalSpy ends(m_events.get(), &WsEventRouter::callEnded);
        deliver({{"event", "chamada:encerrada"}, {"data", data}});
        QCOMPARE(ends.size(), ended);
        QCOMPARE(m_engine->hangups, hangups);
    }

    // The outcome depends on who the participant is. For this user, accepting or declining
    // dismisses the ring and the engine is not touched. For another user, the states that take
    // them out of the call are passed to the engine, and only declining also emits callDeclined;
    // accepting does neither.
    void participantEvents_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("dismissed");
        QTest::addColumn<int>("declined");
        QTest::addColumn<int>("syncs");
        QTest::newRow("me, accepted") << "eu" << "aceito" << 1 << 0 << 0;
        QTest::newRow("me, declined") << "eu" << "recusado" << 1 << 0 << 0;
        QTest::newRow("me, ended") << "eu" << "encerrado" << 0 << 0 << 0;
        QTest::newRow("other, declined") << "bia" << "recusado" << 0 << 1 << 1;
        QTest::newRow("other, ended") << "bia" << "encerrado" << 0 << 0 << 1;
        QTest::newRow("other, missed") << "bia" << "perdido" << 0 << 0 << 1;
        QTest::newRow("other, accepted") << "bia" << "aceito" << 0 << 0 << 0;
    }
    void participantEvents()
    {
        QFETCH(QString, user);
        QFETCH(QString, state);
        QFETCH(int, dismissed);
        QFETCH(int, declined);
        QFETCH(int, syncs);
        QSignalSpy dismissals(m_events.get(), &WsEventRouter::ringDismissed);
        QSignalSpy declines(m_events.get(), &WsEventRouter::callDeclined);
        // The call id is sent as a string and must come out as the number 31 in the CallDecline
        // below.
        deliver({{"event", "chamada:participante"}, {"data", QJsonObject{{"usuario", user}, {"estado", state}, {"chamada_id", "31"}}}});
        QCOMPARE(dismissals.size(), dismissed);
        QCOMPARE(declines.size(), declined);
        if (declined)
            QCOMPARE(declines.first().first().value<CallDecline>(), (CallDecline{31, user}));
        QCOMPARE(m_engine->syncs.size(), syncs);
        // The engine gets a list even for a single change: one entry with the user and the state,
        // without the call id, which travels as its own argument.
        if (syncs)
            QCOMPARE(m_engine->syncs.first().second,
                     (QJsonArray{QJsonObject{{"usuario", user}, {"estado", state}}}));
    }

    void participantListAndSignals()
    {
        // The 7 is not a participant object. The list is handed to the engine unchanged, so
        // sorting out such entries is not done by the router.
        const QJsonArray list{QJsonObject{{"usuario", "bia"}, {"estado", "aceito"}}, 7};
        deliver({{"event", "chamada:participantes"}, {"data", QJsonObject{{"chamada_id", 31}, {"participantes", list}}}});
        deliver({{"event", "chamada:participantes"}, {"data", QJsonObject{{"chamada_id", 0}, {"participantes", list}}}});
        // Only the first list counts; the second has call id 0 and is ignored.
        QCOMPARE(m_engine->syncs.size(), 1);
        QCOMPARE(m_engine->syncs.first().second, list);

        deliver({{"event", "chamada:sinal"},
                 {"data", QJsonObject{{"chamada_id", "31"}, {"de", "bia"}, {"tipo", "offer"}, {"payload", QJsonObject{{"sdp", "x"}}}, {"sinal_id", 4}}}});
        deliver({{"type", "chamada:sinal"}, {"data", QJsonObject{{"chamada_id", 31}}}}); // "type" is not read for signals
        QCOMPARE(m_engine->signals_.size(), 1);
        const CallSignal signal = m_engine->signals_.first();
        QCOMPARE(signal.callId, 31);
        QCOMPARE(signal.sender, QStringLiteral("bia"));
        QCOMPARE(signal.kind, QStringLiteral("offer"));
        QCOMPARE(signal.signalId, 4);
        QCOMPARE(signal.payload.toObject().value("sdp").toString(), QStringLiteral("x"));
    }

    // Calls the replay check directly, without a frame. Numbers count when they are not zero, so
    // 2.5 is a mark; strings are not read as numbers, so "01" is none although "1" is. A "data"
    // that is an array is passed over without an error.
    void replayMarks_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<bool>("replay");
        QTest::newRow("none") << QJsonObject{} << false;
        QTest::newRow("true") << QJsonObject{{"_replay", true}} << true;
        QTest::newRow("false") << QJsonObject{{"_replay", false}} << false;
        QTest::newRow("2.5") << QJsonObject{{"_replay", 2.5}} << true;
        QTest::newRow("\"True\"") << QJsonObject{{"_replay", "True"}} << true;
        QTest::newRow("\"01\"") << QJsonObject{{"_replay", "01"}} << false;
        QTest::newRow("in data") << QJsonObject{{"data", QJsonObject{{"_replay", 1}}}} << true;
        QTest::newRow("data not an object") << QJsonObject{{"data", QJsonArray{1}}} << false;
    }
    void replayMarks()
    {
        QFETCH(QJsonObject, event);
        QFETCH(bool, replay);
        QCOMPARE(eventoEhReenvio(event), replay);
    }

    void disposeStopsEverything()
    {
        QSignalSpy rings(m_events.get(), &WsEventRouter::incomingCall);
        // m_events still holds the router, so the object outlives this call. The silence checked
        // below must therefore come from the router having been disposed, not from its
        // destruction.
        container().invalidate(wsEventRouterProvider);
        // deliver() still works because it watches the client, which stays connected; the frames
        // are published and simply find no router acting on them.
        deliver({{"event", "chamada:tocando"}, {"data", QJsonObject{{"id", 31}}}});
        deliver(messageEvent({{"conversation_id", kGroup}, {"sender", "bia"}, {"preview", "oi"}}));
        QCOMPARE(rings.size(), 0);
        QCOMPARE(m_sink->refetches, QStringList{});
    }
};

KOVA_TEST_GUILESS_MAIN(TestWsEventRouter)
#include "tst_ws_event_router.moc"
