/*
 * Takes a session controller through restore, login, expiry and logout, and checks what each
 * leaves in the controller's state, the key-value store, the cache database, the cookie jar and
 * the server's session list. Tests set the scene by writing to the store or cache directly, by
 * injecting server faults, or by signing in past the controller; they then await a session call
 * and compare. Failures that the controller swallows are seen through captured Qt log messages.
 * Slots ending in _data supply rows to the slot of the same name, with "-" meaning that nothing is
 * planted.
 */
#include "app/router/follow_session.h"
#include "app/router/router.h"
#include "core/json/ordered_json.h"
#include "core/providers/provider_container.h"
#include "core/time/clock_provider.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/http/cookie_jar_provider.h"
#include "data/local/app_database_provider.h"
#include "data/local/cache_session.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/storage/storage_keys.h"
#include "features/auth/data/auth_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "platform/storage/known_folders_provider.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/gated_key_value_store.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// Global because a Qt message handler is a plain function with no user data. It points at the
// fixture's m_log between init and cleanup and owns nothing.
QStringList* g_sessionLog = nullptr;

// Nothing is passed on to the handler it replaces, so a message logged during a test shows up only
// where an assertion prints the captured log.
void captureSessionLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_sessionLog)
        g_sessionLog->append(text);
}

// Only the status is set, the other fields keep their defaults. The 503 row of restoreMatrix uses
// it to get an answer that is an error, as opposed to a dropped connection.
FakeChatServer::Fault failing(int status)
{
    FakeChatServer::Fault fault;
    fault.status = status;
    return fault;
}

// Used both to plant a stored user and to build the state a test expects, so the expected user
// carries nothing but its name.
User userNamed(const QString& name)
{
    User user;
    user.name = name;
    return user;
}

// A player that records the sign-out's stop, or fails it.
class RecordingAudio final : public AudioPlaybackService {
public:
    AudioPlaybackState state() const override { return {}; }
    // The co_return makes this a coroutine, so the exception is kept in the task and comes out
    // where the caller awaits it, not at the call itself.
    QCoro::Task<> parar() override
    {
        // Counted before the possible throw, so a failed stop counts as an attempt too.
        ++stops;
        if (fail)
            throw std::runtime_error("no audio device");
        co_return;
    }
    void dispose() override {}

    int stops = 0;
    bool fail = false;
};

} // namespace

// The session against the fake chat server, with the real HTTP client, cookie jar and
// cache, and an in-memory settings store.
class TestSessionController : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    // Shared with the container, which hands it to the code under test. Keeping a pointer here
    // lets tests plant values, read them back and switch on failures without going through the
    // controller.
    std::shared_ptr<InMemoryKeyValueStore> m_store;
    std::shared_ptr<RecordingAudio> m_audio;
    QStringList m_log;
    // The handler that was active before init, put back by cleanup.
    QtMessageHandler m_previousHandler = nullptr;

    ProviderContainer& container() { return *m_rig->container; }
    FakeChatServer& server() { return *m_rig->server; }
    // Looked up on each call and not kept, because init builds a new container for each test.
    SessionController& session() { return *container().read(sessionControllerProvider); }
    AppDatabase& cache() { return *container().read(appDatabaseProvider); }

    // Reads the map directly. Having no entry gives nullopt, while an entry that is not valid JSON
    // gives a user built from an empty object, so a test can tell a deleted user from a damaged
    // one.
    std::optional<User> storedUser()
    {
        if (!m_store->values.contains(StorageKeys::sessionUser))
            return std::nullopt;
        return User::fromJson(QJsonDocument::fromJson(m_store->values.value(StorageKeys::sessionUser).toUtf8()).object());
    }
    void storeUser(const User& user) { m_store->values.insert(StorageKeys::sessionUser, user.toJsonText()); }

    // Leaves a conversation and a sequence number of 7. Tests then use cachedConversations to see
    // whether the cache was kept (1) or emptied (0).
    void putSomethingInTheCache()
    {
        awaitTask(cache().upsertConversation(CacheWriteMaps::conversation({{"id", 1}, {"title", "conversa"}})));
        awaitTask(cache().setGlobalWsSeq(7));
    }
    qint64 cachedConversations()
    {
        // COUNT(*) returns one row even for an empty table, so first() is valid there and yields
        // 0.
        return awaitTask(cache().customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM conversations_cache"))).first().value("n").toLongLong();
    }
    /// The ids of the cached messages, in order.
    QList<qint64> cachedMessageIds()
    {
        QList<qint64> ids;
        for (const QVariantMap& row : awaitTask(cache().customSelect(QStringLiteral("SELECT id FROM messages_cache ORDER BY id"))))
            ids << row.value("id").toLongLong();
        return ids;
    }
    QStringList syncStateKeys()
    {
        // Sorted by the query, so a test can compare the whole list and would notice an extra key
        // as well as a missing one.
        QStringList keys;
        for (const QVariantMap& row : awaitTask(cache().customSelect(QStringLiteral("SELECT key FROM sync_state ORDER BY key"))))
            keys << row.value("key").toString();
        return keys;
    }
    /// A message the server confirmed (id 41) and one still waiting to be sent (a local id).
    void putMessagesInTheCache()
    {
        const QVariantMap confirmed{{"id", 41},         {"conversation_id", 1}, {"sender", "demo"}, {"msg_type", "text"},
                                    {"message", "ok"}, {"status", "sent"},     {"timestamp", 1'700'000'000'000LL}};
        // Copied from the confirmed message, so the two differ only in id, status and nonce. Both
        // belong to conversation 1, and only the queued one should outlive an expired session.
        QVariantMap queued = confirmed;
        queued.insert("id", -5);
        queued.insert("status", "queued");
        queued.insert("client_nonce", "n-5");
        awaitTask(cache().insertMessage(CacheWriteMaps::message(confirmed)));
        awaitTask(cache().insertMessage(CacheWriteMaps::message(queued)));
    }
    std::optional<QString> cacheOwner() { return awaitTask(CacheSession::owner(container().read(appDatabaseProvider))); }

    /// Signs "demo" in on the server through the shared client, as an earlier run did.
    void signedInOnTheServerEarlier()
    {
        // Goes past the controller: the server gets a session and the jar a cookie, while the
        // controller's state and the stored user stay untouched. A later restore must therefore
        // learn of "demo" from the server.
        awaitTask(container().read(sessionlessApiClientProvider)->post(
            "/api/auth.php", orderedJsonObject({{"action", "login"}, {"name", "demo"}, {"password", "demo1234"}}),
            "application/json"));
        QCOMPARE(server().state().auth.sessions.size(), 1);
    }

    /// The cookies a new start would read from the jar's folder.
    QList<QNetworkCookie> cookiesAfterARestart()
    {
        // A second container with the same clock and folders builds its own jar, so it sees only
        // what the first jar saved to disk. A cookie held only in memory would not appear here.
        ProviderContainer fresh;
        fresh.overrideWithValue<Clock>(clockProvider, m_rig->clock);
        fresh.overrideWithValue<KnownFolders>(knownFoldersProvider, m_rig->folders);
        return awaitTask(buildCookieJar(fresh))->cookies();
    }

    // Finds a fragment anywhere in what was logged since init, so callers can leave out prefixes
    // and details that vary.
    bool logged(const QString& line) const { return m_log.join('\n').contains(line); }

private slots:
    // Runs before each test, and before each data row. The overrides are set before a test first
    // reads the session, so the controller works with the in-memory store and the recording
    // player.
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        m_store = std::make_shared<InMemoryKeyValueStore>();
        m_audio = std::make_shared<RecordingAudio>();
        container().overrideWithValue<KeyValueStore>(keyValueStoreProvider, m_store);
        container().overrideWithValue<AudioPlaybackService>(audioPlaybackServiceProvider, m_audio);
        seedDemoAccounts(server().state());

        // One fixture object serves all the tests, so lines from the previous one must be dropped.
        m_log.clear();
        g_sessionLog = &m_log;
        m_previousHandler = qInstallMessageHandler(captureSessionLog);
    }
    void cleanup()
    {
        // The old handler goes back first. Messages logged while the rig is torn down then reach
        // it, and the capture function is no longer installed when its list pointer is cleared.
        qInstallMessageHandler(m_previousHandler);
        g_sessionLog = nullptr;
        m_rig.reset();
        m_audio.reset();
        m_store.reset();
    }

    // Before a restore or login the session is neither signed in nor signed out, and the name
    // provider gives an empty string.
    void startsUnknown()
    {
        QCOMPARE(session().state(), SessionState(SessionUnknown{}));
        QCOMPARE(session().status(), SessionController::Status::Unknown);
        QCOMPARE(*container().read(currentUsernameProvider), QString(""));
    }

    // The server's answer comes first: with "ana" stored and "demo" signed in on the server, the
    // result is "demo", and a clear "signed out" deletes "ana". The stored user counts only when
    // no usable answer comes, as with a dropped connection or a 503. With nothing stored either,
    // the session becomes anonymous.
    void restoreMatrix_data()
    {
        QTest::addColumn<QString>("server");  // "signed in", "signed out", "offline", "503"
        QTest::addColumn<bool>("userStored"); // "ana" saved by an earlier run
        QTest::addColumn<QString>("expectedState");
        QTest::addColumn<QString>("expectedStored"); // "" = none
        QTest::addColumn<QString>("expectedLog");

        QTest::newRow("signed in") << "signed in" << true << "demo" << "demo" << "";
        QTest::newRow("signed out, user stored") << "signed out" << true << "anonymous" << "" << "";
        QTest::newRow("offline, user stored") << "offline" << true << "ana" << "ana"
                                              << "session.restore error: Falha de conexão.";
        QTest::newRow("offline, nothing stored") << "offline" << false << "anonymous" << ""
                                                 << "session.restore error: Falha de conexão.";
        QTest::newRow("503, user stored") << "503" << true << "ana" << "ana"
                                          << "session.restore error: injected failure";
    }
    void restoreMatrix()
    {
        // This local hides the member function of the same name, which is why the calls below go
        // through this->server().
        QFETCH(QString, server);
        QFETCH(bool, userStored);
        QFETCH(QString, expectedState);
        QFETCH(QString, expectedStored);
        QFETCH(QString, expectedLog);

        if (userStored)
            storeUser(userNamed("ana"));
        // "signed out" needs no branch: the rig's new server has no session for this client, so it
        // says so by itself.
        if (server == "signed in")
            signedInOnTheServerEarlier();
        else if (server == "offline")
            this->server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        else if (server == "503")
            this->server().injectFault("/api/auth.php", failing(503));

        // Attached before the restore, so a passing intermediate state would be counted as well.
        QSignalSpy changes(&session(), &SessionController::stateChanged);
        awaitTask(session().restore());

        if (expectedState == "anonymous")
            QCOMPARE(session().state(), SessionState(SessionAnonymous{}));
        else
            QCOMPARE(session().state(), SessionState(SessionAuthenticated{userNamed(expectedState)}));
        // The restore must go from unknown to its final state in one step. Listeners such as the
        // router would otherwise act on a state that is about to be replaced.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(storedUser().has_value(), !expectedStored.isEmpty());
        if (!expectedStored.isEmpty())
            QCOMPARE(storedUser()->name, expectedStored);
        if (!expectedLog.isEmpty()) {
            QVERIFY2(logged(expectedLog), qPrintable(m_log.join('\n')));
            // "ana" as the final state occurs only in the rows that fall back to the stored user,
            // and only those announce that the local session is being opened.
            if (expectedState == "ana")
                QVERIFY(logged(QStringLiteral("[auth] sem confirmação do servidor — abrindo com a sessão local")));
        }
    }

    // The server confirms a session but may not say whose it is. A name in the reply wins ("bia"
    // over "demo"), then the last username is used, and without either the session ends up
    // anonymous. A name of spaces counts as no name in both places.
    void aConfirmationWithoutAUsableName_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("lastUser"); // "-": none stored
        QTest::addColumn<QString>("expected"); // a user name, or "anonymous"

        const QJsonObject noUser{{"loggedIn", true}};
        const QJsonObject emptyUser{{"loggedIn", true}, {"user", ""}};
        const QJsonObject blankUser{{"loggedIn", true}, {"user", "   "}};
        QTest::newRow("no user, last user stored") << noUser << "demo" << "demo";
        QTest::newRow("empty user, last user stored") << emptyUser << "demo" << "demo";
        QTest::newRow("blank user, last user stored") << blankUser << "demo" << "demo";
        QTest::newRow("no user, nothing stored") << noUser << "-" << "anonymous";
        QTest::newRow("empty user, blank last user") << emptyUser << "  " << "anonymous";
        QTest::newRow("a named user wins over the last one") << QJsonObject{{"loggedIn", true}, {"user", "bia"}} << "demo"
                                                            << "bia";
    }
    void aConfirmationWithoutAUsableName()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, lastUser);
        QFETCH(QString, expected);
        if (lastUser != "-")
            m_store->values.insert(StorageKeys::lastUsername, lastUser);
        // "ana" is in none of the expected results, so a restore that took its name from the
        // stored user would fail each row.
        storeUser(userNamed("ana")); // saved by an earlier run
        server().handle("/api/auth.php", [reply](const FakeRequest&, FakeServerState&) { return FakeResponse::json(reply); });

        awaitTask(session().restore());
        if (expected == "anonymous") {
            QCOMPARE(session().state(), SessionState(SessionAnonymous{}));
            // Ending anonymous also removes the stored user, so a later offline start cannot bring
            // "ana" back.
            QVERIFY(!storedUser());
            QCOMPARE(*container().read(currentUsernameProvider), QString(""));
        } else {
            QCOMPARE(session().currentUsername(), expected);
            QCOMPARE(storedUser()->name, expected);
            // The name that was settled on is also recorded as the cache's owner, so the state,
            // the store and the cache agree.
            QCOMPARE(cacheOwner(), std::optional<QString>(expected));
        }
    }

    // Both sources fail at once: the server cannot be reached and the stored user cannot be read.
    // The restore must still finish without throwing and settle on anonymous, not stay unknown.
    void restoreOfflineWithAnUnreadableStore()
    {
        server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        m_store->failReads = true;
        awaitTask(session().restore());
        QCOMPARE(session().state(), SessionState(SessionAnonymous{}));
        QVERIFY(logged(QStringLiteral("session: leitura local falhou")));
    }

    // A restore still waiting on the device's store when the program lets the session's
    // services go (it is closing) stops there: nothing is opened through services that are gone.
    void aRestoreOutlivedByItsServicesGoesNoFurther()
    {
        auto gated = std::make_shared<GatedKeyValueStore>();
        // Takes the place of the store from init. It must come before the first session() call, so
        // that the controller's reads wait at the gate.
        container().overrideWithValue<KeyValueStore>(keyValueStoreProvider, gated);
        signedInOnTheServerEarlier();

        // Kept and not awaited: awaiting it here would block, since the gate opens only further
        // down.
        QCoro::Task<> restoring = session().restore();
        // The server confirmed "demo" and the new cache names no owner: the last user is asked.
        QTRY_COMPARE(gated->reads, 1);
        // The services go while the restore is suspended in its read. From here on container() and
        // session() must not be used in this test.
        m_rig->container.reset();
        gated->open();
        // The restore must run to its end once the read returns, not stay suspended for good.
        QTRY_VERIFY(restoring.isReady());
        // This message would show that the restore had gone on to the cache after its services
        // were gone.
        QVERIFY2(!logged(QStringLiteral("session: the cache could not record its owner")), qPrintable(m_log.join('\n')));
    }

    // The form sends "DEMO" but the account is "demo". The state, the last username and the stored
    // user all take the server's spelling, not what was typed.
    void loginSignsIn()
    {
        awaitTask(session().restore());
        QSignalSpy changes(&session(), &SessionController::stateChanged);
        const Result<User> result = awaitTask(session().login("DEMO", "demo1234"));
        QVERIFY(result.isOk());
        QCOMPARE(session().state(), SessionState(SessionAuthenticated{userNamed("demo")}));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(m_store->values.value(StorageKeys::lastUsername), QStringLiteral("demo"));
        QCOMPARE(storedUser()->name, QStringLiteral("demo"));
        // The same state read by property name, as code that goes through Qt's meta-object system
        // sees it.
        QCOMPARE(session().property("state").value<SessionController::Status>(), SessionController::Status::Authenticated);
        QCOMPARE(session().property("username").toString(), QStringLiteral("demo"));

        // The next start finds the session on the server through the saved cookie.
        QCOMPARE(cookiesAfterARestart().size(), 1);
    }

    void failedLoginKeepsTheState()
    {
        // Starting from expired makes the check meaningful: a login that reset the state to
        // unknown or anonymous on failure would be caught.
        session().markExpired();
        const Result<User> result = awaitTask(session().login("demo", "errada"));
        QCOMPARE(result.error(), QStringLiteral("Usuário ou senha incorretos."));
        QCOMPARE(session().state(), SessionState(SessionExpired{}));
        QVERIFY(!m_store->values.contains(StorageKeys::lastUsername));

        // The first attempt was refused by the server, this one never gets an answer. The error
        // text differs, the state stays expired in both cases.
        server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});
        QCOMPARE(awaitTask(session().login("demo", "demo1234")).error(), QStringLiteral("Falha de conexão."));
        QCOMPARE(session().state(), SessionState(SessionExpired{}));
    }

    // The reply reports success without naming a user, so the submitted name is the only one there
    // is. The password is irrelevant because the handler accepts anything.
    void loginWithoutAUserInTheReplyUsesTheSubmittedName()
    {
        server().handle("/api/auth.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"success", true}});
        });
        QVERIFY(awaitTask(session().login("ana", "x")).isOk());
        QCOMPARE(session().currentUsername(), QStringLiteral("ana"));
        QCOMPARE(m_store->values.value(StorageKeys::lastUsername), QStringLiteral("ana"));
        QCOMPARE(storedUser()->name, QStringLiteral("ana"));
    }

    // The server has already accepted the login when the local writes fail. The failure is logged
    // and the user is signed in all the same.
    void aStoreFailureDoesNotLoseTheSignIn()
    {
        m_store->failWrites = true;
        const Result<User> result = awaitTask(session().login("demo", "demo1234"));
        QVERIFY(result.isOk());
        QCOMPARE(session().state(), SessionState(SessionAuthenticated{userNamed("demo")}));
        QVERIFY(logged(QStringLiteral("session: gravação local falhou")));
    }

    // The cache has no recorded owner here, so the last username decides. Names are compared
    // without regard to case: "Demo" followed by "DEMO" keeps the cache, "ana" followed by "demo"
    // empties it. With no last username there is no sign of another user, and the cache is kept.
    void anotherUsersSignInEmptiesTheCache_data()
    {
        QTest::addColumn<QString>("lastUser"); // "-": none stored
        QTest::addColumn<QString>("signingIn");
        QTest::addColumn<bool>("cacheKept");
        QTest::newRow("another user") << "ana" << "demo" << false;
        QTest::newRow("the same user") << "demo" << "demo" << true;
        QTest::newRow("the same user, other case") << "Demo" << "DEMO" << true;
        QTest::newRow("nobody signed in before") << "-" << "demo" << true;
    }
    void anotherUsersSignInEmptiesTheCache()
    {
        QFETCH(QString, lastUser);
        QFETCH(QString, signingIn);
        QFETCH(bool, cacheKept);
        if (lastUser != "-")
            m_store->values.insert(StorageKeys::lastUsername, lastUser);
        putSomethingInTheCache(); // left by an earlier run, before the cache recorded owners
        session().markExpired();   // refused before anyone signed in: nothing to end

        QVERIFY(awaitTask(session().login(signingIn, "demo1234")).isOk());
        QCOMPARE(cachedConversations(), cacheKept ? 1 : 0);
        // Whatever was typed or stored before, the server's spelling replaces it: the "Demo" and
        // "DEMO" row ends with "demo".
        QCOMPARE(m_store->values.value(StorageKeys::lastUsername), QStringLiteral("demo"));
    }

    // An owner recorded in the cache outranks the last username: owner "demo" with last user "ana"
    // keeps the cache. The last username matters only when there is no owner, and if it cannot be
    // read the cache is emptied. Restore and login follow the same rule.
    void theCacheOwnerDecides_data()
    {
        QTest::addColumn<QString>("owner");    // recorded in the cache; "-": none
        QTest::addColumn<QString>("lastUser"); // "-": none stored, "!": the store cannot be read
        QTest::addColumn<bool>("restored");    // signed in by restore instead of the form
        QTest::addColumn<bool>("cacheKept");

        QTest::newRow("another owner") << "ana" << "ana" << false << false;
        QTest::newRow("another owner, last user not stored") << "ana" << "demo" << false << false;
        QTest::newRow("the same owner, last user another") << "demo" << "ana" << false << true;
        QTest::newRow("the same owner, other case") << "Demo" << "-" << false << true;
        QTest::newRow("the same owner, store unreadable") << "demo" << "!" << false << true;
        QTest::newRow("no owner, store unreadable") << "-" << "!" << false << false;
        QTest::newRow("restored, another owner") << "ana" << "demo" << true << false;
        QTest::newRow("restored, the same owner") << "demo" << "ana" << true << true;
        QTest::newRow("restored, no owner, last user another") << "-" << "ana" << true << false;
    }
    void theCacheOwnerDecides()
    {
        QFETCH(QString, owner);
        QFETCH(QString, lastUser);
        QFETCH(bool, restored);
        QFETCH(bool, cacheKept);
        putSomethingInTheCache();
        // Records the owner over content that is already there. The rows that expect the cache to
        // be kept rely on this call leaving the conversation in place.
        if (owner != "-")
            awaitTask(CacheSession::open(container().read(appDatabaseProvider), owner, false));
        if (lastUser == "!")
            m_store->failReads = true;
        else if (lastUser != "-")
            m_store->values.insert(StorageKeys::lastUsername, lastUser);

        if (restored) {
            signedInOnTheServerEarlier();
            awaitTask(session().restore());
        } else {
            QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        }
        QCOMPARE(session().currentUsername(), QStringLiteral("demo"));
        QCOMPARE(cachedConversations(), cacheKept ? 1 : 0);
        // Kept or emptied, the cache now belongs to the user who signed in, so the next sign-in
        // can decide by its owner.
        QCOMPARE(cacheOwner(), std::optional<QString>(QStringLiteral("demo")));
    }

    // A last username that cannot be read is not the same as none stored. The missing one keeps
    // the cache, the unreadable one empties it, because the content might belong to someone else.
    void anUnknownPreviousUserEmptiesTheCacheToo()
    {
        putSomethingInTheCache();
        m_store->failReads = true;
        QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        QCOMPARE(cachedConversations(), 0);
    }

    // Emptying the cache comes before the sign-in takes effect, so a failure there leaves the
    // state and the last username as they were. If "demo" were already stored as the last user,
    // the next attempt would take the data of "ana" for its own and keep it.
    void aCacheThatCannotBeEmptiedRefusesAnotherUser()
    {
        m_store->values.insert(StorageKeys::lastUsername, "ana");
        std::shared_ptr<AppDatabase> closed = abrirBancoDoApp(m_rig->folders, m_rig->clock);
        // Closing the database makes the attempt to empty it fail, while the server still accepts
        // the password.
        closed->close();
        container().overrideWithValue(appDatabaseProvider, closed);

        const Result<User> result = awaitTask(session().login("demo", "demo1234"));
        QCOMPARE(result.error(), QStringLiteral("Falha inesperada ao entrar."));
        QCOMPARE(session().state(), SessionState(SessionUnknown{}));
        QCOMPARE(m_store->values.value(StorageKeys::lastUsername), QStringLiteral("ana"));
        QVERIFY(logged(QStringLiteral("login: clearOfflineData failed")));
    }

    void logoutInOrder()
    {
        QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        putSomethingInTheCache();
        // What the server sees when the logout request arrives: audio stopped, cache
        // emptied, stored user deleted, and the state still signed in.
        std::optional<SessionController::Status> statusSeen;
        std::optional<qint64> conversationsSeen;
        // This and the other starting values are the opposite of what is expected, so the test
        // also fails if the logout request never reaches the server.
        bool storedSeen = true;
        int stopsSeen = 0;
        std::optional<QString> dataNameSeen;
        const auto watching = connect(&server(), &FakeChatServer::requestReceived, this, [&](const FakeRequest& request) {
            // Other actions use the same endpoint, so the values are taken only for the logout
            // itself.
            if (request.json().value("action") != "logout")
                return;
            statusSeen = session().status();
            dataNameSeen = *container().read(currentUsernameProvider);
            storedSeen = m_store->values.contains(StorageKeys::sessionUser);
            stopsSeen = m_audio->stops;
        });
        awaitTask(session().logout());
        // The lambda refers to locals of this test while the server lives on until cleanup, so the
        // connection must not outlast the function.
        disconnect(watching);
        conversationsSeen = cachedConversations();

        QCOMPARE(statusSeen, std::optional(SessionController::Status::Authenticated));
        QCOMPARE(dataNameSeen, std::optional<QString>(QString())); // the user's data already stopped
        QCOMPARE(stopsSeen, 1);
        QVERIFY(!storedSeen);
        QCOMPARE(conversationsSeen, std::optional<qint64>(0));
        QCOMPARE(session().state(), SessionState(SessionAnonymous{}));
        QVERIFY(server().state().auth.sessions.isEmpty());
        QCOMPARE(m_store->values.value(StorageKeys::lastUsername), QStringLiteral("demo")); // pre-fills the form
        QVERIFY(cookiesAfterARestart().isEmpty());
    }

    // With the connection dropped, the user is still signed out on this device. The server keeps
    // its session, so removing the cookie from memory and from disk is what stops the next start
    // from using it.
    void logoutOffline()
    {
        QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        putSomethingInTheCache();
        server().injectFault("/api/auth.php", FakeChatServer::Fault{.drop = true});

        awaitTask(session().logout());
        QCOMPARE(session().state(), SessionState(SessionAnonymous{}));
        QCOMPARE(cachedConversations(), 0);
        QVERIFY(!storedUser());
        QCOMPARE(server().state().auth.sessions.size(), 1); // the server never heard of it
        QVERIFY(m_rig->jar().cookies().isEmpty());
        QVERIFY(cookiesAfterARestart().isEmpty());

        // So the next start cannot restore the session, even with the server back.
        server().clearFaults();
        QFile file(m_rig->jar().filePath());
        // Reads the raw file, so a cookie that the jar itself would skip on loading is noticed
        // too. A missing file passes, one that exists but cannot be opened does not.
        QVERIFY(!file.exists() || (file.open(QIODevice::ReadOnly) && !file.readAll().contains("kova_sid")));
        // The server answers again and still holds the session, so only the missing cookie can
        // make this restore end as anonymous.
        awaitTask(session().restore());
        QCOMPARE(session().state(), SessionState(SessionAnonymous{}));
    }

    // Each step of the logout stands alone: a failed audio stop or a failed cache clean-up is
    // logged, and the stored user and the server's session still go.
    void logoutGoesOnWhenAudioOrCacheFail()
    {
        QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        m_audio->fail = true;
        std::shared_ptr<AppDatabase> closed = abrirBancoDoApp(m_rig->folders, m_rig->clock);
        closed->close();
        // Put in place after the login, so only the logout meets the closed database.
        container().overrideWithValue(appDatabaseProvider, closed);

        awaitTask(session().logout());
        QCOMPARE(session().state(), SessionState(SessionAnonymous{}));
        QVERIFY(!storedUser());
        QVERIFY(server().state().auth.sessions.isEmpty());
        QVERIFY(logged(QStringLiteral("logout: parar áudio falhou")));
        QVERIFY(logged(QStringLiteral("logout: clearOfflineData failed")));
    }

    // Expiry starts from an ordinary request that is answered with 401, not from a call on the
    // controller. The last username stays, unlike the stored user.
    void aRefusedSessionExpires()
    {
        QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        putSomethingInTheCache();
        putMessagesInTheCache();
        server().handle("/api/conversations.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"error", "Sessão expirada"}}, 401);
        });
        QSignalSpy changes(&session(), &SessionController::stateChanged);
        // This request is not the session's own, yet its 401 must have changed the state by the
        // time the await returns.
        awaitTask(container().read(sessionlessApiClientProvider)->get("/api/conversations.php"));
        QCOMPARE(session().state(), SessionState(SessionExpired{}));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(*container().read(currentUsernameProvider), QString(""));
        QTRY_VERIFY(!storedUser()); // deleted in the background
        QCOMPARE(m_store->values.value(StorageKeys::lastUsername), QStringLiteral("demo"));

        // Emptied in the background, but for the message never sent, kept for its author.
        QTRY_COMPARE(cachedConversations(), 0);
        // Message 41 is on the server already and can go. Message -5 exists only here.
        QCOMPARE(cachedMessageIds(), QList<qint64>{-5});
        // The owner's key is all that remains of the sync state. It records that the unsent
        // message belongs to "demo".
        QCOMPARE(syncStateKeys(), QStringList{CacheSession::ownerKey("demo")});
        // Nothing else is written until someone signs in.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(cache().upsertConversation(CacheWriteMaps::conversation({{"id", 2}, {"title", "tarde"}}))));
        QCOMPARE(cachedConversations(), 0);
    }

    // After "demo" expires with -5 unsent, a login by "demo" finds it again, while a login by
    // "ana" empties the cache, so one user's message is not left for another.
    void theUnsentMessagesOfAnExpiredSessionWaitForTheirAuthor_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QList<qint64>>("messagesAfter");
        QTest::newRow("the same user") << "demo" << "demo1234" << QList<qint64>{-5};
        QTest::newRow("another user") << "ana" << "ana12345" << QList<qint64>{};
    }
    void theUnsentMessagesOfAnExpiredSessionWaitForTheirAuthor()
    {
        QFETCH(QString, next);
        QFETCH(QString, password);
        QFETCH(QList<qint64>, messagesAfter);
        QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        putMessagesInTheCache();
        session().markExpired();
        // The clean-up runs in the background. Waiting until 41 is gone makes sure that the next
        // login starts from the reduced cache.
        QTRY_COMPARE(cachedMessageIds(), QList<qint64>{-5});

        QVERIFY(awaitTask(session().login(next, password)).isOk());
        QCOMPARE(cachedMessageIds(), messagesAfter);
        // The cache takes writes again.
        awaitTask(cache().upsertConversation(CacheWriteMaps::conversation({{"id", 3}, {"title", "de volta"}})));
        QCOMPARE(cachedConversations(), 1);
    }

    void currentUserNameChangesOnlyWithTheName()
    {
        // Counts how often a provider that depends on the name is rebuilt. The counter is static
        // and keeps rising, so the test compares one number with another and does not expect
        // particular values.
        static const Provider<int> perUser("perUserTestProvider", [](Ref& ref) {
            ref.watch(currentUsernameProvider);
            static int builds = 0;
            return std::make_shared<int>(++builds);
        });
        const int first = *container().read(perUser);
        QCOMPARE(*container().read(currentUsernameProvider), QString(""));

        awaitTask(session().restore()); // unknown -> anonymous: still ""
        QCOMPARE(*container().read(perUser), first);

        QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        QCOMPARE(*container().read(currentUsernameProvider), QStringLiteral("demo"));
        const int signedIn = *container().read(perUser);
        QVERIFY(signedIn != first);

        // The state is set again, but the name is still "demo", so whatever is built per user must
        // survive a repeated confirmation.
        awaitTask(session().restore()); // the same user confirmed
        QCOMPARE(*container().read(perUser), signedIn);

        session().markExpired();
        QCOMPARE(*container().read(currentUsernameProvider), QString(""));
        // The name is back to an empty string, but what was built for "demo" must not be reused,
        // hence a new build.
        QVERIFY(*container().read(perUser) != signedIn);
    }

    // Goes through each of the four session states. The router is compared right after
    // markExpired, with no event loop in between, so it has to follow the change at once.
    void theRouterFollowsTheSession()
    {
        Router router;
        followSession(router, session());
        QCOMPARE(router.sessionState(), RouterSessionState::Unknown);
        awaitTask(session().restore());
        QCOMPARE(router.sessionState(), RouterSessionState::Anonymous);
        QVERIFY(awaitTask(session().login("demo", "demo1234")).isOk());
        QCOMPARE(router.sessionState(), RouterSessionState::Authenticated);
        session().markExpired();
        QCOMPARE(router.sessionState(), RouterSessionState::Expired);
    }

    // The calls build on one another: "novo" must be free before it is registered and must exist
    // before its password can be reset. None of them signs anyone in. The last login uses
    // "outra123" and not the registered "abc12345", which proves that the reset took effect.
    void formsOperationsLeaveTheState()
    {
        awaitTask(session().restore());
        QVERIFY(awaitTask(session().checkUsername("novo")).value().available);
        QCOMPARE(awaitTask(session().registerUser("N", "O", "novo", "abc12345", "abc12345")).value(), QStringLiteral("novo"));
        QCOMPARE(awaitTask(session().forgotCheck("novo")).value().step, ForgotCheckStep::reset);
        QVERIFY(awaitTask(session().forgotReset("novo", "outra123")).isOk());
        QCOMPARE(session().state(), SessionState(SessionAnonymous{}));
        QVERIFY(awaitTask(session().login("novo", "outra123")).isOk());
    }
};

// The generated moc code is included after this because the Q_OBJECT class is defined in a source
// file and not in a header.
KOVA_TEST_GUILESS_MAIN(TestSessionController)
#include "tst_session_controller.moc"
