/*
 * Checks against a fake chat server that signing in starts one background sync that fills the
 * local cache, and that being signed out starts none. The harness seeds the server, then overrides
 * the platform providers and starts the follower; a test signs in and waits for the sync to settle
 * before it reads the cache through SQL. Server, clock, folders and key-value store outlive a
 * restart, while the container and what it builds are replaced. Request counts therefore add up
 * over a whole test, but the follower's own count begins again at zero after a restart.
 */
#include "core/json/ordered_json.h"
#include "core/providers/provider_container.h"
#include "core/time/clock_provider.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/cache_session.h"
#include "features/auth/data/auth_providers.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "platform/storage/known_folders_provider.h"
#include "services/sync/offline_sync_providers.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QTest>

namespace {

// Stands in for real playback: the state is a default value, and the stop call is a coroutine that
// finishes at once, so awaiting it cannot hold up a test.
class SignInSyncSilentAudio final : public AudioPlaybackService {
public:
    AudioPlaybackState state() const override { return {}; }
    QCoro::Task<> parar() override { co_return; }
    void dispose() override {}
};

// Base time in milliseconds. Messages are placed at whole seconds after it, which lets a test work
// out the oldest cached timestamp exactly.
constexpr qint64 kSeededTs = 1'700'000'000'000LL;

// The fake chat server holds a history for "demo": the group 10 with 60 messages (more than
// one page) and the direct conversation with "ana" with 3. The application's container is
// wired as start-up wires it, and can be started again over the same files.
struct SignInSyncHarness {
    ServerTestRig rig;
    // Kept outside the container, so values stored before a restart are still there when install()
    // hands the same store to the next container.
    std::shared_ptr<InMemoryKeyValueStore> store = std::make_shared<InMemoryKeyValueStore>();

    SignInSyncHarness()
    {
        // Seeding comes before install(), so the history is complete by the time a sign-in can set
        // off a sync.
        FakeServerState& state = rig.server->state();
        seedDemoAccounts(state);
        state.sidebar.addGroup(10, QStringLiteral("Equipa"), kSeededTs + 100);
        state.sidebar.addDm(QStringLiteral("ana"), QStringLiteral("Ana"), kSeededTs + 200);
        // Offsets 0 to 59 give timestamps one second apart. The newest 50 are offsets 10 to 59, so
        // a single page starts at kSeededTs + 10,000.
        for (int i = 0; i < 60; ++i)
            addMessage(QJsonObject{{"conversation_id", 10}, {"sender", "ana"}}, i);
        // The sender alternates ana, demo, ana. A direct message carries conversation id 0 and is
        // told apart by its sender and receiver.
        for (int i = 0; i < 3; ++i)
            addMessage(QJsonObject{{"conversation_id", 0}, {"sender", i % 2 ? "demo" : "ana"}, {"receiver", i % 2 ? "ana" : "demo"}},
                       100 + i);
        install();
    }

    // Takes the message by value because it completes it. Ids run on across both conversations,
    // and the offset sets both text and time: offset 10 becomes "mensagem 10" at kSeededTs +
    // 10,000.
    void addMessage(QJsonObject message, int offset)
    {
        FakeMessagesState& messages = rig.server->state().messages;
        message.insert("id", messages.nextMessageId++);
        message.insert("message", QStringLiteral("mensagem %1").arg(offset));
        message.insert("msg_type", "text");
        message.insert("status", "sent");
        message.insert("ts", kSeededTs + offset * 1000LL);
        messages.messages.append(message);
    }

    void install()
    {
        // The overrides are in place before the follower is read and started, so what it pulls
        // from the container is built on the fakes.
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        connectivity->immediateAnswer = QStringList{"wifi"};
        container().overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
        container().overrideWithValue<KeyValueStore>(keyValueStoreProvider, store);
        container().overrideWithValue<AudioPlaybackService>(audioPlaybackServiceProvider,
                                                            std::make_shared<SignInSyncSilentAudio>());
        // As the first frame does.
        container().read(signInSyncProvider)->start();
    }

    /// A new start of the application over the same files.
    void restart()
    {
        // The clock and the folders come from the rig again, which is what makes this a restart
        // over the same files. They are set before the cookie jar is built, because that step
        // works from the new container.
        rig.container = std::make_unique<ProviderContainer>();
        container().overrideWithValue<Clock>(clockProvider, rig.clock);
        container().overrideWithValue<KnownFolders>(knownFoldersProvider, rig.folders);
        container().overrideWithValue(cookieJarProvider, awaitTask(buildCookieJar(container())));
        install();
    }

    // The accessors below go through the container on every call. An object fetched before
    // restart() belongs to the previous container, so fetch it again afterwards.
    ProviderContainer& container() { return *rig.container; }
    SessionController& session() { return *container().read(sessionControllerProvider); }
    std::shared_ptr<AppDatabase> db() { return container().read(appDatabaseProvider); }
    std::shared_ptr<OfflineSyncService> sync() { return container().read(offlineSyncServiceProvider); }
    std::shared_ptr<SignInSync> follower() { return container().read(signInSyncProvider); }
    qint64 historyRequests() const { return rig.server->requestsTo("/api/get_messages.php").size(); }

    void signIn(bool restored)
    {
        if (!restored) {
            QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
            return;
        }
        // Logs in with a direct request, past the session controller. The controller then has to
        // discover the session through restore(), as it would at start-up.
        awaitTask(rig.api().post("/api/auth.php",
                                 orderedJsonObject({{"action", "login"}, {"name", "demo"}, {"password", "demo1234"}}),
                                 "application/json"));
        awaitTask(session().restore());
        QCOMPARE(session().currentUsername(), QStringLiteral("demo"));
    }

    /// Waits until the follower has started `started` syncs and the history requests have
    /// reached `requests`, and no sync runs.
    void syncsSettled(int started, qint64 requests)
    {
        // The order matters: before the sync has begun, "not running" is already true and would
        // pass too early. `requests` is the server's running total, `started` that of the current
        // follower.
        QTRY_COMPARE(follower()->started(), started);
        QTRY_COMPARE(historyRequests(), requests);
        QTRY_VERIFY(!sync()->isRunning());
    }

    /// What the cache holds: conversations, messages per conversation, sync records.
    QVariantMap contents()
    {
        QVariantMap out;
        const auto select = [this](const QString& sql) { return awaitTask(db()->customSelect(sql)); };
        out.insert("conversations", select("SELECT COUNT(*) AS n FROM conversations_cache").first().value("n"));
        QVariantMap perConversation;
        // Row count, distinct ids and oldest timestamp for one conversation. Equal first and
        // second numbers mean that no id is stored twice.
        for (const QVariantMap& row : select("SELECT conversation_id AS c, COUNT(*) AS n, COUNT(DISTINCT id) AS d, "
                                             "MIN(timestamp) AS oldest FROM messages_cache GROUP BY conversation_id"))
            perConversation.insert(row.value("c").toString(), QVariantList{row.value("n"), row.value("d"), row.value("oldest")});
        out.insert("messages", perConversation);
        QStringList keys;
        // Leaves out the time of each sync, so the contents after a later sync can still compare
        // equal to an earlier snapshot.
        for (const QVariantMap& row : select("SELECT key FROM sync_state ORDER BY key"))
            keys << row.value("key").toString();
        out.insert("sync", keys);
        return out;
    }
};

} // namespace

// The cache fills in the background once a session is signed in.
class TestSignInSync : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    void theHistoryIsCachedOnceAfterSignIn_data()
    {
        QTest::addColumn<bool>("restored");
        QTest::newRow("signed in by the form") << false;
        QTest::newRow("restored at start") << true;
    }
    void theHistoryIsCachedOnceAfterSignIn()
    {
        QFETCH(bool, restored);
        SignInSyncHarness h;
        LogCapture log;
        // Stored before the sign-in, as the sync starts on its own after it. The six months appear
        // in the log as 180 days.
        h.store->values.insert(QStringLiteral("sync_window_months"), QStringLiteral("6"));
        h.signIn(restored);
        // One page per conversation: two history requests, even though the group has more messages
        // than a page holds.
        h.syncsSettled(1, 2);

        QVERIFY(log.has("[offline-sync] done (window=180d, processed=2/2, cancelled=false)"));
        QCOMPARE(h.sync()->progress(), (OfflineSyncProgress{2, 2, std::nullopt, false}));
        const QVariantMap cached = h.contents();
        QCOMPARE(cached.value("conversations").toInt(), 2);
        const QVariantMap messages = cached.value("messages").toMap();
        QCOMPARE(messages.size(), 2);
        // The group's newest page of 50: its ten oldest messages stay on the server.
        QCOMPARE(messages.value("10").toList(), (QVariantList{50, 50, kSeededTs + 10 * 1000LL}));
        QVERIFY(cached.value("sync").toStringList().contains("group:10"));
        QVERIFY(cached.value("sync").toStringList().contains("dm:ana"));
        QVERIFY(cached.value("sync").toStringList().contains(CacheSession::ownerKey("demo")));

        // Once: the session staying signed in starts nothing more.
        awaitTask(h.session().restore());
        // Gives a start that was merely queued the chance to run, so that the unchanged counts
        // below mean something.
        QCoreApplication::processEvents();
        QCOMPARE(h.follower()->started(), 1);
        QCOMPARE(h.historyRequests(), 2);

        // A new start syncs again and writes no row twice.
        h.restart();
        h.signIn(true);
        // The new follower has started one sync, while the server has now seen 2 + 2 history
        // requests.
        h.syncsSettled(1, 4);
        QCOMPARE(h.contents(), cached);
    }

    void aSessionThatEndsAndStartsAgainSyncsAgain()
    {
        SignInSyncHarness h;
        h.signIn(false);
        h.syncsSettled(1, 2);
        // Signing out empties the cached conversations, so the two found at the end must come from
        // the second sync. The container stays the same here, hence a follower count of 2.
        awaitTask(h.session().logout());
        QCOMPARE(h.contents().value("conversations").toInt(), 0);

        h.signIn(false);
        h.syncsSettled(2, 4);
        QCOMPARE(h.contents().value("conversations").toInt(), 2);
    }

    void nothingRunsWhileSignedOut()
    {
        SignInSyncHarness h;
        // Dropping the request leaves restore() without an answer from the server, and the fresh
        // store has no user to fall back on.
        h.rig.server->injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        awaitTask(h.session().restore()); // offline, nobody saved
        QCoreApplication::processEvents();
        QCOMPARE(h.follower()->started(), 0);
        // Looks at the server's side as well: not even the conversation list was requested.
        QVERIFY(h.rig.server->requestsTo("/api/conversations.php").isEmpty());
    }
};

KOVA_TEST_GUILESS_MAIN(TestSignInSync)
#include "tst_sign_in_sync.moc"
