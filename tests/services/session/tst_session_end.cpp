#include "core/conversation/dm_conversation_id.h"
#include "core/providers/provider_container.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/cache_session.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/session/session_guard_provider.h"
#include "data/storage/storage_keys.h"
#include "data/ws/ws_client.h"
#include "data/ws/ws_client_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_repository.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/send_recovery.h"
#include "features/integrations/data/integrations_providers.h"
#include "features/profile/data/profile_providers.h"
#include "platform/camera/camera_picker_provider.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "platform/notifications/desktop_notifier_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "services/session/session_providers.h"
#include "services/session/session_scope_provider.h"
#include "services/sync/offline_sync_providers.h"
#include "services/ws/ws_event_router.h"
#include "services/ws/ws_event_router_provider.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/fake_ws_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/failure_of.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_camera_picker.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/in_memory_key_value_store.h"
#include "support/platform/recording_desktop_notifier.h"

#include <QCoro/QCoroFuture>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SessionEndSilentAudio final : public AudioPlaybackService {
public:
    AudioPlaybackState state() const override { return {}; }
    QCoro::Task<> parar() override { co_return; }
    void dispose() override {}
};

constexpr std::chrono::milliseconds kSlowReply{5000};

// "demo" signed in against the fake chat server with three groups in the sidebar, each
// with a short history, and a message of "demo"'s that never reached the server.
struct SessionEndHarness {
    ServerTestRig rig;
    std::shared_ptr<InMemoryKeyValueStore> store = std::make_shared<InMemoryKeyValueStore>();

    SessionEndHarness()
    {
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        connectivity->immediateAnswer = QStringList{"wifi"};
        rig.container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
        rig.container->overrideWithValue<KeyValueStore>(keyValueStoreProvider, store);
        rig.container->overrideWithValue<AudioPlaybackService>(audioPlaybackServiceProvider,
                                                               std::make_shared<SessionEndSilentAudio>());
        FakeServerState& state = rig.server->state();
        seedDemoAccounts(state);
        // Who asked is read as each request arrives: a session the server ends later (a
        // sign-out, the next sign-in) no longer names its user.
        QObject::connect(rig.server.get(), &FakeChatServer::requestReceived, &hooks, [this](const FakeRequest& r) {
            asked.append({r.method, r.path, rig.server->state().auth.sessions.value(r.cookie(FakeAuthState::kSessionCookie))});
        });
        for (qint64 group : {10, 11, 12}) {
            state.sidebar.addGroup(group, QStringLiteral("Grupo %1").arg(group), 1'700'000'000'000LL + group);
            for (int i = 0; i < 3; ++i)
                state.messages.messages.append(QJsonObject{{"id", state.messages.nextMessageId++},
                                                           {"conversation_id", group},
                                                           {"sender", "ana"},
                                                           {"message", "oi"},
                                                           {"msg_type", "text"},
                                                           {"status", "sent"},
                                                           {"ts", 1'700'000'000'000LL + i}});
        }
    }

    ProviderContainer& container() { return *rig.container; }

    /// "bia", a third account, for demo to write to.
    void addBia()
    {
        FakeAccount bia;
        bia.name = QStringLiteral("bia");
        bia.password = QStringLiteral("bia12345");
        rig.server->state().auth.addAccount(bia);
    }
    /// A group "Conselho" that demo administers, alone.
    void addDemosGroup(qint64 id)
    {
        rig.server->state().groups.insert(
            id, QJsonObject{{"id", id},
                            {"title", "Conselho"},
                            {"created_by", "demo"},
                            {"permissions", toJsonObject(GroupPermissions().toJson())},
                            {"members", QJsonArray{QJsonObject{{"user_name", "demo"}, {"role", "admin"}}}}});
    }
    SessionController& session() { return *container().read(sessionControllerProvider); }
    std::shared_ptr<AppDatabase> db() { return container().read(appDatabaseProvider); }

    void signIn()
    {
        QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        openScope();
        const QVariantMap unsent{{"id", -5},          {"conversation_id", 10},  {"sender", "demo"},
                                 {"message", "depois"}, {"msg_type", "text"},   {"status", "queued"},
                                 {"client_nonce", "n-5"}, {"timestamp", 1'700'000'000'500LL}};
        awaitTask(db()->insertMessage(CacheWriteMaps::message(unsent)));
    }

    /// As start-up does once a user is signed in: their scope opens.
    std::shared_ptr<SessionScope> openScope()
    {
        const std::shared_ptr<SessionScope> scope = container().read(sessionScopeProvider);
        scope->open();
        return scope;
    }

    qint64 count(const QString& sql)
    {
        return awaitTask(db()->customSelect(sql)).first().value("n").toLongLong();
    }
    /// Every row the cache holds, by table.
    QMap<QString, qint64> rows()
    {
        QMap<QString, qint64> out;
        for (const char* table : {"conversations_cache", "contacts_cache", "messages_cache", "sync_state"})
            out.insert(table, count(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table));
        return out;
    }
    QList<qint64> messageIds()
    {
        QList<qint64> ids;
        for (const QVariantMap& row : awaitTask(db()->customSelect("SELECT id FROM messages_cache ORDER BY id")))
            ids << row.value("id").toLongLong();
        return ids;
    }

    QStringList syncKeys()
    {
        QStringList keys;
        for (const QVariantMap& row : awaitTask(db()->customSelect("SELECT key FROM sync_state ORDER BY key")))
            keys << row.value("key").toString();
        return keys;
    }
    /// The cached row of the message with this text: "<id> <status>", "" when there is none.
    QString messageRow(const QString& text)
    {
        const QList<QVariantMap> rows =
            awaitTask(db()->customSelect("SELECT id, status FROM messages_cache WHERE body = ?1", {text}));
        if (rows.isEmpty())
            return QString();
        return QStringLiteral("%1 %2").arg(rows.first().value("id").toLongLong()).arg(rows.first().value("status").toString());
    }
    /// A request the server received, and the user whose session it carried then ("" for
    /// no signed-in session).
    struct Asked {
        QByteArray method;
        QString path;
        QString user;
    };
    QList<Asked> asked;
    /// Who asked each request to `path` so far, in order.
    QStringList askedBy(const QString& path)
    {
        QStringList users;
        for (const Asked& r : std::as_const(asked))
            if (r.path == path)
                users << r.user;
        return users;
    }
    /// How many messages with this text the server holds.
    int messagesOnServer(const QString& text)
    {
        int n = 0;
        for (const QJsonObject& m : std::as_const(rig.server->state().messages.messages))
            n += m.value("message").toString() == text ? 1 : 0;
        return n;
    }

    /// Completes once the engine's start-up has set its 2 s wait for the outbox drain.
    static QCoro::Task<> startUp(MessagesRepository& engine)
    {
        QFuture<void> sweep = engine.recoverySweep();
        co_await sweep;
    }

    /// Ends the session as `how` says, then signs "ana" in: her scope (none when she could
    /// not sign in).
    std::shared_ptr<SessionScope> endAndSignInAna(const QString& how)
    {
        if (std::optional<QCoro::Task<>> ending = end(how))
            awaitTask(std::move(*ending));
        return signInAna();
    }
    std::shared_ptr<SessionScope> signInAna()
    {
        if (!awaitTask(session().login("ana", "ana12345")).isOk())
            return nullptr;
        return openScope();
    }

    /// The requests in flight when the session ends are not abandoned (the tokens of the
    /// scope's client and of the session's client are kept from telling them): their replies
    /// arrive after the end, as one that was already on its way when the session ended does.
    /// A request made after the end is still refused.
    void keepRequestsAlive()
    {
        kept = {container().read(sessionScopeProvider)->guard()->requests(),
                container().read(sessionGuardProvider)->requests()};
        for (const std::shared_ptr<CancelToken>& token : kept)
            token->blockSignals(true);
    }
    QList<std::shared_ptr<CancelToken>> kept;

    /// Ends the session as `how` says in the turn in which the client takes the server's
    /// answer to the POST to `path`, before the operation that asked for it reads it, and
    /// marks the end then (`markEnd`). The answer must be held back (a delay on the fake
    /// clock) until the clock moves; a sign-out's task is left in `ending`. Other requests to
    /// the same path (a GET) are not waited on.
    void endOnceAnswered(const QString& path, const QString& how)
    {
        const std::shared_ptr<ApiClient> client = container().read(sessionlessApiClientProvider);
        QNetworkReply* waiting = nullptr;
        const auto find = [&] {
            for (QNetworkReply* reply : client->findChildren<QNetworkReply*>())
                if (reply->url().path() == path && reply->operation() == QNetworkAccessManager::PostOperation &&
                    !reply->isFinished())
                    waiting = reply;
            return waiting != nullptr;
        };
        QTRY_VERIFY(find());
        // The server holds the answer: the clock may move.
        QTRY_VERIFY(openRequests().contains(QStringLiteral("POST ") + path));
        QObject::connect(waiting, &QNetworkReply::finished, &hooks, [this, how] {
            ending = end(how);
            markEnd();
        });
    }
    /// Marks the end: what the server receives from here on was asked after it.
    void markEnd() { askedAtEnd = asked.size(); }
    /// The requests to any of `paths` the server received since the end.
    QList<Asked> askedSinceEnd(const QStringList& paths)
    {
        QList<Asked> since;
        for (const Asked& r : asked.mid(askedAtEnd))
            if (paths.contains(r.path))
                since << r;
        return since;
    }
    qsizetype askedAtEnd = 0;
    QObject hooks; // the context of what the harness and its tests connect to: gone before the rig
    std::optional<QCoro::Task<>> ending;

    /// "<method> <path>" of each request the server holds an answer for, sorted.
    QStringList openRequests()
    {
        QStringList open;
        for (const FakeRequest& r : rig.server->openRequests())
            open << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        open.sort();
        return open;
    }

    /// Starts ending the session: a sign-out (its task) or an expiry (none).
    std::optional<QCoro::Task<>> end(const QString& how)
    {
        if (how == "sign-out")
            return session().logout();
        session().markExpired();
        return std::nullopt;
    }
};

// A file of the user's own, outside the client's folders: `mark`, filler, `mark`.
struct UsersOwnFile {
    QTemporaryDir folder;
    QString path;

    UsersOwnFile(const QString& name, const QByteArray& mark)
        : path(folder.filePath(name))
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(mark + QByteArray(3000, 'p') + mark);
    }
    bool isValid() const { return QFileInfo(path).size() > 0; }
};

// A picture of the user's own on a slow share, made a named pipe: a read of it waits until
// `release` writes the picture and closes the pipe. The pipe is closed when the picture goes
// at the latest, so no reader is left waiting whatever becomes of the test.
struct HeldPicture {
    QTemporaryDir folder;
    QString path;
    QByteArray bytes;
    int writer = -1;

    HeldPicture(const QString& name, const QByteArray& mark)
        : path(folder.filePath(name))
        , bytes(mark + QByteArray(3000, 'p') + mark)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            path.clear();
    }
    ~HeldPicture()
    {
        if (path.isEmpty())
            return;
        // Opened for both ends the pipe never waits: a reader that opened it, or waits to, sees
        // its end once this closes, and one that comes later finds no file.
        if (writer < 0)
            writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
        ::unlink(QFile::encodeName(path).constData());
        if (writer >= 0)
            ::close(writer);
    }
    HeldPicture(const HeldPicture&) = delete;
    HeldPicture& operator=(const HeldPicture&) = delete;

    bool isValid() const { return !path.isEmpty(); }
    /// Whether a reader has the pipe open, or waits in opening it: only then does its write
    /// end open without waiting. The write end stays open, so the read waits for `release`.
    bool isBeingRead()
    {
        if (writer < 0)
            writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;
    }
    /// The picture's bytes, then the end of the file: the read completes.
    void release()
    {
        if (!isBeingRead())
            return;
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(writer, bytes.constData() + at, size_t(bytes.size() - at));
            if (n <= 0)
                break;
            at += n;
        }
        ::close(std::exchange(writer, -1));
        ::unlink(QFile::encodeName(std::exchange(path, QString())).constData());
    }
};

// The files below `folder` that hold any of the byte strings, with what they hold.
QStringList filesHolding(const QString& folder, const QList<QByteArray>& needles)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (const QByteArray& needle : needles)
            if (bytes.contains(needle))
                found << file.fileName() + QStringLiteral(": ") + QString::fromUtf8(needle);
    }
    return found;
}

// Runs a task of the ended session to its end; whether it fails is not the point.
template <typename T>
void finish(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (...) {
    }
}

} // namespace


// What a session leaves in the cache when it ends while its sources are still at work:
// nothing of the user but, after an expiry, the messages never sent.
class TestSessionEnd : public QObject {
    Q_OBJECT

    static void endings()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<qint64>>("messagesLeft");
        QTest::newRow("sign-out") << "sign-out" << QList<qint64>{};
        QTest::newRow("expiry") << "expiry" << QList<qint64>{-5};
    }

    /// Each ending with the session's requests abandoned, as they are, and kept alive, so
    /// that their replies arrive and only the writers' own checks stand between them and the
    /// next user.
    static void endingsWithLateReplies()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("abandoned");
        for (const char* how : {"sign-out", "expiry"}) {
            QTest::addRow("%s", how) << how << true;
            QTest::addRow("%s, replies arrive", how) << how << false;
        }
    }

    /// After the ending and the late work: nothing of "demo" but the unsent messages
    /// the ending keeps (with the owner they belong to).
    static void nothingLeft(SessionEndHarness& h, const QString& how, const QList<qint64>& messagesLeft)
    {
        QTRY_COMPARE(h.messageIds(), messagesLeft);
        const QMap<QString, qint64> rows = h.rows();
        QCOMPARE(rows.value("conversations_cache"), 0);
        QCOMPARE(rows.value("contacts_cache"), 0);
        QCOMPARE(rows.value("sync_state"), how == "expiry" ? 1 : 0); // the owner of the unsent ones
        QCOMPARE(*h.container().read(currentUsernameProvider), QString());
    }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    void aSidebarRefreshInFlight_data() { endings(); }
    void aSidebarRefreshInFlight()
    {
        QFETCH(QString, how);
        QFETCH(QList<qint64>, messagesLeft);
        SessionEndHarness h;
        h.signIn();
        h.rig.server->injectFault("/api/conversations.php", FakeChatServer::Fault{.delay = kSlowReply});
        auto refreshing = h.container().read(conversationsRepositoryProvider)->refresh();
        QTRY_COMPARE(h.rig.server->requestsTo("/api/conversations.php").size(), 1);

        std::optional<QCoro::Task<>> ending = h.end(how);
        if (ending)
            awaitTask(std::move(*ending));
        h.rig.clock->advance(kSlowReply); // the sidebar arrives after the end
        QTRY_VERIFY(refreshing.isReady());
        nothingLeft(h, how, messagesLeft);
    }

    void aMessageArrivingOnTheLiveConnection_data() { endings(); }
    void aMessageArrivingOnTheLiveConnection()
    {
        QFETCH(QString, how);
        QFETCH(QList<qint64>, messagesLeft);
        SessionEndHarness h;
        h.signIn();
        h.container().read(messagesRepositoryProvider); // stores the events it hears
        const std::shared_ptr<WsClient> ws = h.container().read(wsClientProvider);
        awaitTask(ws->connect());
        QTRY_VERIFY(ws->isConnected());

        // The session ends in the very turn the message arrives.
        std::optional<QCoro::Task<>> ending;
        QObject::connect(ws.get(), &WsClientPresence::events, ws.get(), [&](const QJsonObject& event) {
            if (event.value("event") == "message:new" && !ending && h.session().dataUsername() == "demo")
                ending = h.end(how);
        });
        bool ended = false;
        if (how == "expiry")
            QObject::connect(&h.session(), &SessionController::stateChanged, ws.get(), [&] { ended = true; });
        pushWsEvent(*h.rig.server, QJsonObject{{"event", "message:new"},
                                               {"data", QJsonObject{{"id", 900},
                                                                    {"conversation_id", 10},
                                                                    {"sender", "ana"},
                                                                    {"message", "tarde demais"},
                                                                    {"msg_type", "text"},
                                                                    {"ts", 1'700'000'001'000LL}}}});
        QTRY_VERIFY(ending.has_value() || ended);
        if (ending)
            awaitTask(std::move(*ending));
        QCOMPARE(ws->state(), WsClient::State::Idle); // the connection was closed
        nothingLeft(h, how, messagesLeft);
    }

    void aRunningFullSync_data() { endings(); }
    void aRunningFullSync()
    {
        QFETCH(QString, how);
        QFETCH(QList<qint64>, messagesLeft);
        SessionEndHarness h;
        h.signIn();
        h.rig.server->injectFault("/api/get_messages.php", FakeChatServer::Fault{.delay = kSlowReply});
        const std::shared_ptr<OfflineSyncService> sync = h.container().read(offlineSyncServiceProvider);
        auto syncing = sync->runFullSync();
        QTRY_COMPARE(h.rig.server->requestsTo("/api/get_messages.php").size(), 1); // the first group's page

        std::optional<QCoro::Task<>> ending = h.end(how);
        if (ending)
            awaitTask(std::move(*ending));
        h.rig.clock->advance(kSlowReply);
        awaitTask(std::move(syncing));
        QVERIFY(!sync->isRunning());
        QCOMPARE(h.rig.server->requestsTo("/api/get_messages.php").size(), 1); // stopped before the next group
        nothingLeft(h, how, messagesLeft);
    }

    // The signed-in user's objects live in one session scope: built at sign-in, read by the
    // per-user providers, and taken down as a whole when the session ends, whichever way.
    void theScopeLivesAsLongAsTheSession_data() { endings(); }
    void theScopeLivesAsLongAsTheSession()
    {
        QFETCH(QString, how);
        QFETCH(QList<qint64>, messagesLeft);
        SessionEndHarness h;
        const std::shared_ptr<SessionScope> nobody = h.container().read(sessionScopeProvider);
        QVERIFY(!nobody->isSignedIn());
        h.signIn();
        QVERIFY(nobody->isClosed());

        const std::shared_ptr<SessionScope> scope = h.container().read(sessionScopeProvider);
        QCOMPARE(scope->username(), QString("demo"));
        QCOMPARE(h.container().read(messagesRepositoryProvider), scope->messages());
        QCOMPARE(h.container().read(conversationsRepositoryProvider), scope->sidebar());
        QCOMPARE(h.container().read(unreadMentionConversationIdsProvider), scope->unreadMentions());
        QCOMPARE(h.container().read(contactsRepositoryProvider), scope->contacts());
        QCOMPARE(h.container().read(callsRepositoryProvider), scope->calls());
        QCOMPARE(h.container().read(meshCallEngineProvider), scope->callEngine());
        QCOMPARE(h.container().read(createGroupDraftProvider), scope->groupDraft());
        QCOMPARE(scope->messages()->me(), QString("demo"));
        QCOMPARE(scope->sidebar()->me(), QString("demo"));

        // They work for the user: the sidebar comes from the server, the live connection opens.
        awaitTask(scope->sidebar()->refresh());
        QCOMPARE(h.rows().value("conversations_cache"), 3);
        const std::shared_ptr<WsClient> ws = h.container().read(wsClientProvider);
        awaitTask(ws->connect());
        QTRY_VERIFY(ws->isConnected());

        std::optional<QCoro::Task<>> ending = h.end(how);
        QVERIFY(scope->isClosed()); // at once, before the cache is cleared
        QVERIFY(scope->messages()->isDisposed());
        QVERIFY(scope->sidebar()->isDisposed());
        if (ending)
            awaitTask(std::move(*ending));
        QTRY_COMPARE(ws->state(), WsClient::State::Idle); // the user's live connection closed
        nothingLeft(h, how, messagesLeft); // the expiry's outbox stays in the cache

        const std::shared_ptr<SessionScope> after = h.container().read(sessionScopeProvider);
        QVERIFY(after != scope);
        QVERIFY(!after->isSignedIn());
        QCOMPARE(h.container().read(messagesRepositoryProvider), after->messages());
    }

    // Replies that the previous user's scope asked for and that arrive once the next user
    // is signed in reach nothing of the next user's: neither the cache nor their lists.
    void lateRepliesOfThePreviousScopeReachNothing_data() { endings(); }
    void lateRepliesOfThePreviousScopeReachNothing()
    {
        QFETCH(QString, how);
        SessionEndHarness h;
        h.rig.server->state().contactRows.append(QJsonObject{
            {"id", 1}, {"owner_name", "ana"}, {"contact_name", "demo"}, {"status", "pending"}});
        h.signIn();
        const std::shared_ptr<SessionScope> demo = h.container().read(sessionScopeProvider);
        const std::shared_ptr<ContactListStream> demoRequests = h.container().read(pendingIncomingContactsProvider);
        QVERIFY(awaitTask(demo->contacts()->refresh()).isOk());
        QTRY_COMPARE(demoRequests->contacts().size(), 1);

        h.keepRequestsAlive(); // the replies arrive after the end
        h.rig.server->injectFault("/api/contacts.php", FakeChatServer::Fault{.delay = kSlowReply});
        h.rig.server->injectFault("/api/conversations.php", FakeChatServer::Fault{.delay = kSlowReply});
        auto contacts = demo->contacts()->refresh();
        auto sidebar = demo->sidebar()->refresh();
        QTRY_VERIFY(h.rig.server->requestsTo("/api/conversations.php").size() >= 1);

        const std::shared_ptr<SessionScope> ana = h.endAndSignInAna(how);
        QVERIFY(ana);
        QCOMPARE(ana->username(), QString("ana"));
        QVERIFY(ana->contacts() != demo->contacts());
        const std::shared_ptr<ContactListStream> anaRequests = h.container().read(pendingIncomingContactsProvider);
        QVERIFY(anaRequests != demoRequests);

        h.rig.clock->advance(kSlowReply); // demo's replies arrive in ana's session
        awaitTask(std::move(contacts));
        awaitTask(std::move(sidebar));
        QCOMPARE(h.rows().value("conversations_cache"), 0);
        QCOMPARE(h.rows().value("contacts_cache"), 0);
        QVERIFY(anaRequests->contacts().isEmpty());
        QVERIFY(ana->sidebar()->allConversations().isEmpty());
    }

    // A page that arrives after the session ended, with the next user already signed in,
    // records nothing of the previous user in the next user's cache.
    void aCancelledFullSyncWritesNothingForTheNextUser_data() { endings(); }
    void aCancelledFullSyncWritesNothingForTheNextUser()
    {
        QFETCH(QString, how);
        SessionEndHarness h;
        h.signIn();
        h.rig.server->injectFault("/api/get_messages.php", FakeChatServer::Fault{.delay = kSlowReply});
        const std::shared_ptr<OfflineSyncService> sync = h.container().read(offlineSyncServiceProvider);
        auto syncing = sync->runFullSync();
        QTRY_COMPARE(h.rig.server->requestsTo("/api/get_messages.php").size(), 1);

        std::optional<QCoro::Task<>> ending = h.end(how);
        if (ending)
            awaitTask(std::move(*ending));
        QVERIFY(awaitTask(h.session().login("ana", "ana12345")).isOk());
        QCOMPARE(h.syncKeys(), QStringList{CacheSession::ownerKey("ana")});

        h.rig.clock->advance(kSlowReply); // demo's first page arrives in ana's session
        awaitTask(std::move(syncing));
        QCOMPARE(h.syncKeys(), QStringList{CacheSession::ownerKey("ana")});
        QCOMPARE(h.messageIds(), QList<qint64>{});
        QCOMPARE(h.session().currentUsername(), QString("ana"));
    }

    // What "demo" sent just before the session ended (a text and a picture to "bia", and a
    // new group with her) is answered once "ana" is signed in. Nothing of it reaches "ana":
    // no file of the data folder, not her conversation with the same peer (whose id
    // depends only on the peer), not her sidebar, not the server under her name; and she
    // can still send.
    void lateSendRepliesReachNothingOfTheNextUser_data() { endingsWithLateReplies(); }
    void lateSendRepliesReachNothingOfTheNextUser()
    {
        QFETCH(QString, how);
        QFETCH(bool, abandoned);
        const QString text = QStringLiteral("o código do portão é 4471");
        const QString caption = QStringLiteral("planta do galpão novo");
        const QString groupTitle = QStringLiteral("Sócios da demo");
        const QByteArray pictureMark("foto-particular-da-demo");
        const UsersOwnFile outside(QStringLiteral("planta.png"), pictureMark);
        QVERIFY(outside.isValid());
        const QString& picture = outside.path;

        SessionEndHarness h;
        h.addBia();
        const qint64 withBia = dmConversationId(u"bia");
        h.signIn();
        const std::shared_ptr<MessagesRepository> demo = h.container().read(messagesRepositoryProvider);
        awaitTask(h.startUp(*demo));
        if (!abandoned)
            h.keepRequestsAlive();

        for (const char* path : {"/api/send.php", "/api/upload_chunk.php", "/api/groups.php"})
            h.rig.server->injectFault(path, FakeChatServer::Fault{.delay = kSlowReply, .times = 1});
        auto sendingText = demo->sendTextToPeer("bia", text);
        auto sendingPicture = demo->sendImage(withBia, "planta.png", picture, "image/png", "bia", std::nullopt, caption);
        auto creatingGroup = h.container().read(groupsRepositoryProvider)->create({"bia"}, GroupPermissions{}, groupTitle);
        QTRY_COMPARE(h.rig.server->requestsTo("/api/send.php").size(), 1);
        QTRY_COMPARE(h.rig.server->requestsTo("/api/upload_chunk.php").size(), 1);
        QTRY_COMPARE(h.rig.server->requestsTo("/api/groups.php").size(), 1);

        const std::shared_ptr<SessionScope> ana = h.endAndSignInAna(how);
        QVERIFY(ana);
        QCOMPARE(ana->username(), QString("ana"));
        const std::unique_ptr<MessagesWatch> conversation = ana->messages()->watch(withBia);
        ana->sidebar()->watch(); // her sidebar follows the cache from here

        LogCapture log;
        h.rig.clock->advance(kSlowReply); // demo's replies arrive in ana's session
        finish(std::move(sendingText));
        finish(std::move(sendingPicture));
        finish(std::move(creatingGroup));
        // Abandoned at the end, the text's confirmation never comes; kept, it comes and is dropped.
        QCOMPARE(log.has(QStringLiteral("[chat] a confirmação de um envio chegou depois do fim da sessão; nada foi gravado")),
                 !abandoned);

        // Ana opens her conversation with the same peer and sends in it.
        awaitTask(ana->messages()->refreshByPeer("bia"));
        awaitTask(ana->sidebar()->refresh());
        const std::optional<qint64> sent = awaitTask(ana->messages()->sendTextToPeer("bia", "oi, Bia"));
        QVERIFY(sent.has_value());
        QTRY_VERIFY(!conversation->value().isEmpty() && conversation->value().last().id == sent);
        QCOMPARE(conversation->value().size(), 1);
        QCOMPARE(conversation->value().first().sender, QString("ana"));
        QCOMPARE(conversation->value().first().body, QString("oi, Bia"));
        const auto sidebarIds = [&ana] {
            QList<qint64> ids;
            for (const Conversation& row : ana->sidebar()->allConversations())
                ids << row.id;
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        // The groups she is in, not demo's.
        QTRY_COMPARE(sidebarIds(), (QList<qint64>{10, 11, 12}));
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) AS n FROM messages_cache WHERE sender <> 'ana'")), 0);
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) AS n FROM conversations_cache WHERE title = '%1'").arg(groupTitle)), 0);

        // Nothing of demo's in any file of the data folder, and nothing sent under ana's name.
        QCOMPARE(filesHolding(h.rig.folders->root(), {text.toUtf8(), caption.toUtf8(), groupTitle.toUtf8(), pictureMark}),
                 QStringList());
        for (const QJsonObject& m : std::as_const(h.rig.server->state().messages.messages))
            QVERIFY2(m.value("sender").toString() != "ana" || m.value("msg_type").toString() == "text",
                     qPrintable(m.value("file_name").toString()));
    }

    // What "demo" asked for just before the session ended (a new name and picture for a
    // group she administers, a history page with a picture) is answered once "ana" is signed
    // in. Nothing of it reaches "ana": no file of the data folder, not her sidebar, no
    // picture fetched for her; and she can still send. Abandoned at the end, none of demo's
    // requests is still waiting at the server once the sign-out has finished.
    void lateSettingsAndHistoryRepliesReachNothingOfTheNextUser_data() { endingsWithLateReplies(); }
    void lateSettingsAndHistoryRepliesReachNothingOfTheNextUser()
    {
        QFETCH(QString, how);
        QFETCH(bool, abandoned);
        constexpr qint64 demosGroup = 20;
        const QString newTitle = QStringLiteral("Conselho secreto da demo");
        const QString avatar = QStringLiteral("data:image/png;base64,") +
                               QString::fromLatin1(QByteArray("avatar-particular-da-demo").toBase64());
        const QByteArray pictureMark("foto-do-historico-da-demo");
        const QString picturePath = QStringLiteral("/uploads/chat_images/historico.jpg");

        SessionEndHarness h;
        FakeServerState& server = h.rig.server->state();
        h.addDemosGroup(demosGroup);
        server.messages.uploadedFiles.insert("chat_images/historico.jpg", {pictureMark + QByteArray(2000, 'h'), "image/jpeg"});
        server.messages.messages.append(QJsonObject{{"id", server.messages.nextMessageId++},
                                                    {"conversation_id", 12},
                                                    {"sender", "bia"},
                                                    {"message", ""},
                                                    {"msg_type", "image"},
                                                    {"file_name", "historico.jpg"},
                                                    {"ts", 1'700'000'000'900LL}});
        h.signIn();
        const std::shared_ptr<SessionScope> demo = h.container().read(sessionScopeProvider);
        if (!abandoned)
            h.keepRequestsAlive();

        for (const char* path : {"/api/group_permissions.php", "/api/get_messages.php"})
            h.rig.server->injectFault(path, FakeChatServer::Fault{.delay = kSlowReply, .times = 1});
        auto saving = demo->groups()->updateSettings(demosGroup, avatar, std::nullopt, GroupPermissions{}, false, false, newTitle);
        auto paging = demo->messages()->refresh(12);
        QTRY_COMPARE(h.openRequests(), (QStringList{"GET /api/get_messages.php", "POST /api/group_permissions.php"}));

        if (std::optional<QCoro::Task<>> ending = h.end(how))
            awaitTask(std::move(*ending));
        if (abandoned)
            QTRY_COMPARE(h.openRequests(), QStringList());
        const std::shared_ptr<SessionScope> ana = h.signInAna();
        QVERIFY(ana);
        ana->sidebar()->watch(); // her sidebar follows the cache from here
        const std::unique_ptr<MessagesWatch> history = ana->messages()->watch(12);

        h.rig.clock->advance(kSlowReply); // demo's replies arrive in ana's session
        finish(std::move(saving));
        finish(std::move(paging));

        // Ana reads her sidebar and sends in one of her groups.
        awaitTask(ana->sidebar()->refresh());
        const std::optional<qint64> sent = awaitTask(ana->messages()->_sendInternal(10, QStringLiteral("oi, grupo")));
        QVERIFY(sent.has_value());
        const auto sidebar = [&ana] {
            QStringList rows;
            for (const Conversation& row : ana->sidebar()->allConversations())
                rows << QStringLiteral("%1 %2").arg(row.id).arg(row.title);
            rows.sort();
            return rows;
        };
        QTRY_COMPARE(sidebar(), (QStringList{"10 Grupo 10", "11 Grupo 11", "12 Grupo 12"}));
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) AS n FROM conversations_cache WHERE id = %1").arg(demosGroup)), 0);
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) AS n FROM messages_cache WHERE sender <> 'ana'")), 0);
        QVERIFY(history->value().isEmpty());

        // No picture fetched after the end, nothing of demo's in any file of the data folder.
        QCOMPARE(h.rig.server->requestsTo(picturePath).size(), 0);
        QCOMPARE(filesHolding(h.rig.folders->root(), {newTitle.toUtf8(), avatar.toUtf8(), pictureMark}), QStringList());
    }

    // An operation that waits between its requests (a retry's pause, a first reply, the
    // steps of an upload, the read of a file on a slow share) belongs to the session it began
    // in: once "demo"'s session ended, none of its requests reaches the server, whether "ana"
    // signed in meanwhile or nobody did; nothing is stored in her name, nothing of hers is
    // read for demo, and nothing of demo's reaches her cache.
    void anOperationSendsNothingOnceItsSessionEnded_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("anaSignsIn");
        for (const char* operation : {"text retried after a 500", "voice retried after a 500",
                                      "group settings after the first reply", "upload between its steps",
                                      "profile picture with its file read held across the end",
                                      "profile save between its post and its read",
                                      "key rotation between the create and the revoke"})
            for (const char* how : {"sign-out", "expiry"})
                for (const bool ana : {true, false})
                    QTest::addRow("%s, %s, %s", operation, how, ana ? "ana signs in" : "nobody")
                        << QString::fromLatin1(operation) << QString::fromLatin1(how) << ana;
    }
    void anOperationSendsNothingOnceItsSessionEnded()
    {
        QFETCH(QString, operation);
        QFETCH(QString, how);
        QFETCH(bool, anaSignsIn);
        constexpr qint64 demosGroup = 20;
        constexpr qint64 demosCompany = 7;
        constexpr qint64 demosOldKey = 11;
        const QString keysPath = QStringLiteral("/api/integration_keys.php");
        const QString text = QStringLiteral("a senha do cofre é 9920");
        const QString newTitle = QStringLiteral("Conselho secreto da demo");
        const QString newName = QStringLiteral("Demo, guardiã do cofre");
        const QByteArray fileMark("arquivo-particular-da-demo");
        const UsersOwnFile outside(QStringLiteral("particular.bin"), fileMark);
        QVERIFY(outside.isValid());
        const QString& file = outside.path;
        const QByteArray pictureMark("retrato-particular-da-demo");
        HeldPicture picture(QStringLiteral("retrato.png"), pictureMark);
        QVERIFY(picture.isValid());

        SessionEndHarness h;
        const FakeServerState& server = h.rig.server->state();
        h.addBia();
        h.addDemosGroup(demosGroup);
        seedDemoIntegrations(h.rig.server->state()); // demo's company, with her active key
        const qint64 withBia = dmConversationId(u"bia");
        h.signIn();
        const std::shared_ptr<SessionScope> demo = h.container().read(sessionScopeProvider);
        awaitTask(h.startUp(*demo->messages()));
        const std::shared_ptr<ProfileRepository> profile = h.container().read(profileRepositoryProvider);

        LogCapture log;
        const auto done = [](auto task) -> QCoro::Task<> { (void)co_await std::move(task); };
        QStringList paths;
        QCoro::Task<> running = [&]() -> QCoro::Task<> {
            if (operation.startsWith("profile picture")) {
                paths = QStringList{"/api/profile.php"};
                return done(profile->uploadAvatar(picture.path, {}));
            }
            const FakeChatServer::Fault fault = operation.contains("a 500") ? FakeChatServer::Fault{.status = 500, .times = 1}
                                                                            : FakeChatServer::Fault{.delay = kSlowReply, .times = 1};
            if (operation.startsWith("profile save")) {
                paths = QStringList{"/api/profile.php"}; // the POST, then the GET
                h.rig.server->injectFault(paths.first(), fault);
                return done(profile->updateProfile(newName, QStringLiteral("sobre a demo")));
            }
            if (operation.startsWith("key rotation")) {
                paths = QStringList{keysPath}; // the POST, then the PATCH
                h.rig.server->injectFault(paths.first(), fault);
                return done(h.container().read(integrationsRepositoryProvider)->rotateKey(demosCompany, demosOldKey, "produção 2"));
            }
            if (operation.startsWith("group settings")) {
                paths = QStringList{"/api/group_update.php", "/api/group_permissions.php"};
                h.rig.server->injectFault(paths.first(), fault);
                return done(demo->groups()->updateSettings(demosGroup, std::nullopt, std::nullopt, GroupPermissions{},
                                                           false, false, newTitle));
            }
            if (operation.startsWith("text")) {
                paths = QStringList{"/api/send.php"};
                h.rig.server->injectFault(paths.first(), fault);
                return done(demo->messages()->sendTextToPeer("bia", text));
            }
            paths = QStringList{"/api/upload_chunk.php"};
            h.rig.server->injectFault(paths.first(), fault);
            if (operation.startsWith("voice"))
                return done(demo->messages()->sendAudio(withBia, 3, "voz.m4a", file, "bia"));
            return done(demo->messages()->sendImage(withBia, "planta.png", file, "image/png", "bia", std::nullopt, text));
        }();

        if (operation.contains("a 500")) {
            // The first attempt failed: the retry's pause begins, and the session ends in it.
            QTRY_VERIFY(log.has(QStringLiteral("[chat] envio falhou (tentativa 1/3)")));
            h.ending = h.end(how);
            h.markEnd();
        } else if (operation.startsWith("group settings") || operation.startsWith("upload")) {
            h.endOnceAnswered(paths.first(), how);
            h.rig.clock->advance(kSlowReply); // the first answer comes, and the session ends as it is taken
            QTRY_VERIFY(demo->isClosed());
        } else {
            // The session ends while the operation waits: in the read of the picture, or for the
            // first answer, which is on its way and arrives after the end (and after ana's
            // sign-in, in her rows).
            if (operation.startsWith("profile picture")) {
                QTRY_VERIFY(picture.isBeingRead());
            } else {
                h.keepRequestsAlive();
                QTRY_VERIFY(h.openRequests().contains(QStringLiteral("POST ") + paths.first()));
            }
            h.ending = h.end(how);
            h.markEnd();
        }
        QVERIFY(demo->isClosed());
        const qsizetype storedAtEnd = server.messages.messages.size();
        const qsizetype uploadsAtEnd = server.profile.uploads.size();
        if (h.ending)
            awaitTask(std::move(*std::exchange(h.ending, std::nullopt)));
        std::shared_ptr<SessionScope> ana;
        if (anaSignsIn) {
            ana = h.signInAna();
            QVERIFY(ana);
        }

        picture.release(); // the slow share answers at last
        h.rig.clock->advance(std::chrono::seconds(10)); // every pause of the operation is over
        finish(std::move(running));

        // Nothing stored after the end: not in ana's name, nor in anybody's.
        for (const QJsonObject& m : server.messages.messages.mid(storedAtEnd))
            QFAIL(qPrintable(QStringLiteral("stored as %1: %2").arg(m.value("sender").toString(), m.value("message").toString())));
        if (server.profile.avatars.value("ana").contains(pictureMark))
            QFAIL("demo's picture stored as ana's avatar");
        for (const FakeProfileState::Upload& upload : server.profile.uploads.mid(uploadsAtEnd))
            QFAIL(qPrintable(QStringLiteral("a picture uploaded after the end, as %1").arg(upload.user)));
        if (profile->cached() && profile->cached()->name == "ana")
            QFAIL("ana's profile read as demo's");
        // No request of the operation left after the end.
        const auto who = [](const SessionEndHarness::Asked& r) { return r.user.isEmpty() ? QStringLiteral("nobody") : r.user; };
        for (const SessionEndHarness::Asked& r : h.askedSinceEnd({keysPath}))
            if (r.method == "PATCH")
                QFAIL(qPrintable(QStringLiteral("revoke asked as %1").arg(who(r))));
        for (const SessionEndHarness::Asked& r : h.askedSinceEnd(paths))
            QFAIL(qPrintable(QStringLiteral("%1 %2 asked after the end, as %3").arg(QString::fromLatin1(r.method), r.path, who(r))));
        if (!ana)
            return;
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) AS n FROM messages_cache WHERE sender <> 'ana'")), 0);
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) AS n FROM conversations_cache WHERE id = %1").arg(demosGroup)), 0);
        QCOMPARE(filesHolding(h.rig.folders->root(), {text.toUtf8(), newTitle.toUtf8(), fileMark, pictureMark, newName.toUtf8()}),
                 QStringList());
    }

    // The send's own reply is the 401 that ends the session: the message waits in the
    // outbox, not "sending", and reaches the server once when the same user comes back.
    void aSendAnsweredBy401IsSentOnceWhenTheUserReturns()
    {
        SessionEndHarness h;
        h.signIn();
        std::shared_ptr<MessagesRepository> repo = h.container().read(messagesRepositoryProvider);
        awaitTask(h.startUp(*repo));
        h.rig.clock->advance(SendRecovery::kDelay); // the start-up drain sends the unsent one
        QTRY_COMPARE(h.messagesOnServer("depois"), 1);

        h.rig.server->injectFault("/api/send.php", FakeChatServer::Fault{.status = 401, .times = 1});
        auto sending = repo->_sendInternal(10, QStringLiteral("no limite"));
        try {
            awaitTask(std::move(sending)); // refused; whether it raises is not the point
        } catch (...) {
        }
        QCOMPARE(h.session().status(), SessionController::Status::Expired);
        repo.reset();
        const QString unsent = h.messageRow("no limite");
        QVERIFY(unsent.startsWith('-'));
        QTRY_COMPARE(h.messageRow("no limite"), unsent.section(' ', 0, 0) + " queued");
        QCOMPARE(h.messagesOnServer("no limite"), 0);

        QVERIFY(awaitTask(h.session().login("demo", "demo1234")).isOk());
        repo = h.container().read(messagesRepositoryProvider); // the returning user's engine, as start-up builds it
        awaitTask(h.startUp(*repo));
        h.rig.clock->advance(SendRecovery::kDelay);
        QTRY_COMPARE(h.messagesOnServer("no limite"), 1);
        QTRY_VERIFY(h.messageRow("no limite").endsWith(" sent"));
        QVERIFY(!h.messageRow("no limite").startsWith('-'));
        h.rig.clock->advance(std::chrono::seconds(30));
        QTRY_COMPARE(h.rig.server->requestsTo("/api/send.php").size(), 3); // "depois", the 401, the resend
        QCOMPARE(h.messagesOnServer("no limite"), 1);
    }

    // A 401 answering a request of a session that has ended leaves the next session alone.
    void aLate401OfThePreviousSessionEndsNothing_data() { endings(); }
    void aLate401OfThePreviousSessionEndsNothing()
    {
        QFETCH(QString, how);
        SessionEndHarness h;
        h.signIn();
        h.keepRequestsAlive(); // the 401 arrives after the end
        h.rig.server->injectFault("/api/conversations.php",
                                  FakeChatServer::Fault{.status = 401, .delay = kSlowReply, .times = 1});
        auto refreshing = h.container().read(conversationsRepositoryProvider)->refresh();
        QTRY_COMPARE(h.rig.server->requestsTo("/api/conversations.php").size(), 1);

        std::optional<QCoro::Task<>> ending = h.end(how);
        if (ending)
            awaitTask(std::move(*ending));
        QVERIFY(awaitTask(h.session().login("demo", "demo1234")).isOk());

        LogCapture log;
        h.rig.clock->advance(kSlowReply);
        failureOf([&] { awaitTask(std::move(refreshing)); });
        QCOMPARE(h.session().status(), SessionController::Status::Authenticated);
        QCOMPARE(*h.container().read(currentUsernameProvider), QString("demo"));
        QVERIFY(log.has("session: a 401 answering an earlier session was ignored (GET /api/conversations.php)"));

        // A 401 of the session of now still ends it.
        h.rig.server->injectFault("/api/conversations.php", FakeChatServer::Fault{.status = 401, .times = 1});
        failureOf([&] { awaitTask(h.container().read(conversationsRepositoryProvider)->refresh()); });
        QCOMPARE(h.session().status(), SessionController::Status::Expired);
    }

    // The camera's page open when its session ends closes with it: the pick answers nothing,
    // not even a photo the camera would give afterwards.
    void theCameraPageClosesWithItsSession_data() { endings(); }
    void theCameraPageClosesWithItsSession()
    {
        QFETCH(QString, how);
        SessionEndHarness h;
        auto camera = std::make_shared<FakeCameraPicker>();
        camera->hold = true;
        h.container().overrideWithValue<CameraPicker>(cameraPickerProvider, camera);
        h.signIn();
        auto picking = h.container().read(chatControllerProvider(10))->pickCameraPhoto();
        QTRY_COMPARE(camera->requests.size(), 1);

        std::optional<QCoro::Task<>> ending = h.end(how);
        if (ending)
            awaitTask(std::move(*ending));
        QTRY_COMPARE(camera->closings, 1);
        const QTemporaryDir folder;
        const QString late = folder.filePath(QStringLiteral("camera_1.jpg"));
        QFile photo(late);
        QVERIFY(photo.open(QIODevice::WriteOnly) && photo.write("\xff\xd8\xff") == 3);
        photo.close();
        camera->release(PickedFile{late, QStringLiteral("camera_1.jpg"), 3});
        QTRY_VERIFY(picking.isReady());
        QVERIFY(!awaitTask(std::move(picking)));
    }

    // The event router and the full sync act on the objects of the session scope that is
    // open. What reaches them between a session's end and the next sign-in (the live
    // connection's last events, a reconnect's catch-up, a sync) reaches no user's objects and
    // builds none; once the next user is signed in, it is theirs, and what listens to the
    // sync's progress hears her run.
    void betweenSessionsTheRouterAndTheSyncActForNoOne_data() { endings(); }
    void betweenSessionsTheRouterAndTheSyncActForNoOne()
    {
        QFETCH(QString, how);
        QFETCH(QList<qint64>, messagesLeft);
        SessionEndHarness h;
        h.signIn();
        const std::shared_ptr<WsEventRouter> router = h.container().read(wsEventRouterProvider);
        startWsEventRouter(h.container());
        const std::shared_ptr<OfflineSyncService> sync = h.container().read(offlineSyncServiceProvider);
        QList<OfflineSyncProgress> progress;
        QObject::connect(sync.get(), &OfflineSyncService::progressChanged, sync.get(),
                         [&progress](const OfflineSyncProgress& p) { progress << p; });
        const auto message = [](qint64 id) {
            return QJsonObject{{"event", "message:new"},
                               {"data", QJsonObject{{"id", id}, {"conversation_id", 10}, {"sender", "bia"},
                                                    {"message", "oi"}, {"msg_type", "text"}, {"ts", 1'700'000'001'000LL}}}};
        };
        const QJsonObject ready{{"event", "ws:ready"}, {"data", QJsonObject{{"gap", true}}}};

        if (std::optional<QCoro::Task<>> ending = h.end(how))
            awaitTask(std::move(*ending));
        QVERIFY(!h.container().exists(sessionScopeProvider));
        const qint64 requestsBefore = h.rig.server->requests().size();
        router->onEvent(message(900));
        router->onEvent(ready);
        router->onEvent(ready); // a reconnect: the sidebar, the open chat, a full sync
        router->onEvent(QJsonObject{{"event", "receipt:status"}, {"data", QJsonObject{{"message_id", 900}, {"status", "read"}}}});
        router->onEvent(QJsonObject{{"event", "chamada:sinal"}, {"data", QJsonObject{{"chamada_id", 31}, {"de", "bia"}, {"tipo", "offer"}}}});
        awaitTask(sync->runFullSync());
        QVERIFY(!h.container().exists(sessionScopeProvider));
        QCOMPARE(h.rig.server->requests().size(), requestsBefore);
        nothingLeft(h, how, messagesLeft);

        QVERIFY(awaitTask(h.session().login("ana", "ana12345")).isOk());
        const std::shared_ptr<SessionScope> ana = h.openScope();
        const qint64 historyBefore = h.rig.server->requestsTo("/api/get_messages.php").size();
        router->onEvent(message(901));
        QTRY_COMPARE(h.askedBy("/api/get_messages.php").mid(historyBefore), QStringList{"ana"});
        awaitTask(sync->runFullSync());
        QCOMPARE(h.askedBy("/api/get_messages.php").mid(historyBefore), (QStringList{"ana", "ana", "ana", "ana"}));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), (OfflineSyncProgress{3, 3, std::nullopt, false}));
        QCOMPARE(h.rows().value("conversations_cache"), 3); // her sidebar, refreshed by the sync
    }

    // The desktop notifications of a session end with it: taken back from the desktop, and
    // a click that arrives later opens nothing, in the next session either.
    void notificationsEndWithTheSession_data() { endings(); }
    void notificationsEndWithTheSession()
    {
        QFETCH(QString, how);
        SessionEndHarness h;
        auto notifier = std::make_shared<RecordingDesktopNotifier>();
        h.container().overrideWithValue<DesktopNotifier>(desktopNotifierProvider, notifier);
        h.signIn();
        const std::shared_ptr<WsEventRouter> router = h.container().read(wsEventRouterProvider);
        startWsEventRouter(h.container());
        QSignalSpy opened(router.get(), &WsEventRouter::conversationOpenRequested);
        const std::shared_ptr<WsClient> ws = h.container().read(wsClientProvider);
        awaitTask(ws->connect());
        QTRY_VERIFY(ws->isConnected());
        for (qint64 id : {900, 901})
            pushWsEvent(*h.rig.server, QJsonObject{{"event", "message:new"},
                                                   {"data", QJsonObject{{"id", id},
                                                                        {"conversation_id", 10},
                                                                        {"sender", "ana"},
                                                                        {"message", "oi"},
                                                                        {"msg_type", "text"},
                                                                        {"ts", 1'700'000'001'000LL + id}}}});
        QTRY_COMPARE(notifier->shown.size(), 2);
        notifier->click(0); // signed in: the chat opens
        QCOMPARE(opened.size(), 1);

        std::optional<QCoro::Task<>> ending = h.end(how);
        if (ending)
            awaitTask(std::move(*ending));
        QTRY_COMPARE(notifier->closed, QStringList{notifier->shown.at(1).payload});
        notifier->click(1); // the desktop's click was on its way
        QCOMPARE(opened.size(), 1);

        QVERIFY(awaitTask(h.session().login("demo", "demo1234")).isOk());
        notifier->click(1);
        QCOMPARE(opened.size(), 1);
    }
};

KOVA_TEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_session_end.moc"
