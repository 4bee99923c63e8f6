/*
 * Session phases and device tokens are fed in by hand, and the effect is read in two places: the
 * requests that reached the fake server's registration endpoint and the token kept in the
 * key-value store. A stored token marks a completed registration, and its removal marks a
 * revocation. Requests add up over a case, so each expected count includes the earlier ones. Where
 * nothing should be sent, the case runs the event loop once before it looks at the count.
 */
#include "data/push/push_providers.h"
#include "data/storage/storage_keys.h"
#include "features/auth/data/session_watch_provider.h"
#include "platform/notifications/null_push_token_source.h"
#include "platform/storage/key_value_store_provider.h"
#include "services/push/push_register_controller_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/in_memory_key_value_store.h"
#include "support/platform/scripted_push_token_source.h"

#include <QTest>

namespace {

// Records the set-up; fails it when told to.
class RecordingNotifications final : public LocalNotifications {
public:
    // The count and the settings are recorded before the failure, so a failed attempt is still
    // visible to the test. The exception reaches whoever awaits the task.
    QCoro::Task<bool> initialize(LocalNotificationSettings s, ResponseHandler) override
    {
        ++initializations;
        settings = s;
        if (fail)
            throw std::runtime_error("no notification service");
        co_return true;
    }
    QCoro::Task<> show(LocalNotification) override { co_return; }
    QCoro::Task<> cancel(int) override { co_return; }

    int initializations = 0;
    bool fail = false;
    LocalNotificationSettings settings;
};

} // namespace

// The push registration controller: it follows the session and the token, and the push
// start-up that sets up the local notifications and then starts it.
class TestPushRegistration : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    // Shared with the container, so a case can look into the store and hand out tokens after the
    // controller has taken them up.
    std::shared_ptr<InMemoryKeyValueStore> m_store;
    std::shared_ptr<ScriptedPushTokenSource> m_tokens;

    FakeChatServer& server() { return *m_rig->server; }
    FakeServerState& state() { return m_rig->server->state(); }
    ProviderContainer& container() { return *m_rig->container; }
    PushRegisterService& service() { return *container().read(pushRegisterServiceProvider); }
    // Phases are set directly on the watch, without a login request to the server.
    SessionWatch& session() { return *container().read(sessionWatchProvider); }
    QList<FakeRequest> pushRequests() { return server().requestsTo("/api/native_fcm_register.php"); }
    // Reports a missing key as nullopt, so a removed token cannot be mistaken for an empty one.
    std::optional<QString> storedToken()
    {
        return m_store->values.contains(StorageKeys::fcmDeviceToken) ? std::optional<QString>(m_store->values.value(StorageKeys::fcmDeviceToken))
                                                                     : std::nullopt;
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        m_store = std::make_shared<InMemoryKeyValueStore>();
        m_tokens = std::make_shared<ScriptedPushTokenSource>();
        // Overridden before a case reads any push provider, so the controller is built on these
        // fakes.
        container().overrideWithValue<KeyValueStore>(keyValueStoreProvider, m_store);
        container().overrideWithValue<PushTokenSource>(pushTokenStreamProvider, m_tokens);
        state().actingUser = "ana";
    }
    void cleanup()
    {
        // The container holds the store and the token source, so the rig is let go before them.
        m_rig.reset();
        m_store.reset();
        m_tokens.reset();
    }

    // --- The controller -----------------------------------------------------------------

    void registrationFollowsTheSession()
    {
        auto controller = container().read(pushRegisterControllerProvider);
        controller->start();
        // The second start must have no effect: a doubled subscription could send tok-1 twice and
        // break the count of 1 below.
        controller->start();
        session().set(SessionPhase::Authenticated, "ana");
        QCoreApplication::processEvents();
        QVERIFY(pushRequests().isEmpty()); // signed in, no token yet

        m_tokens->hand(QString("tok-1")); // registered at once
        QTRY_COMPARE(storedToken(), std::optional<QString>("tok-1"));
        m_tokens->hand(QString("tok-1"));
        QCoreApplication::processEvents();
        QCOMPARE(pushRequests().size(), 1); // the same token is not sent again

        session().set(SessionPhase::Anonymous);
        QTRY_VERIFY(!storedToken());
        // Signing out revokes the token at the server as well as removing it from the store. This
        // is the second request.
        QCOMPARE(pushRequests().last().method, QByteArray("DELETE"));

        m_tokens->hand(QString("tok-2")); // signed out: remembered only
        QCoreApplication::processEvents();
        // Still the registration and the DELETE: tok-2 waits until somebody signs in.
        QCOMPARE(pushRequests().size(), 2);
        session().set(SessionPhase::Authenticated, "carla");
        QTRY_COMPARE(storedToken(), std::optional<QString>("tok-2"));
        QCOMPARE(pushRequests().last().json().value("token"), QJsonValue("tok-2"));

        session().set(SessionPhase::Expired);
        QTRY_VERIFY(!storedToken());
        // Registering tok-2 was the third request and the expiry adds the fourth, so an expired
        // session revokes just as a sign-out does.
        QCOMPARE(pushRequests().size(), 4);
    }

    void aSessionEndingAtStartUpRevokesTheStoredToken()
    {
        // Puts a token in the store as if an earlier run had registered it.
        m_store->values.insert(StorageKeys::fcmDeviceToken, "tok-old");
        // Replaces the scripted source from init() with one that has no token to give.
        container().overrideWithValue<PushTokenSource>(pushTokenStreamProvider, std::make_shared<NullPushTokenSource>());
        // Set before the start-up, so the controller has to act on the phase it finds and not only
        // on later changes.
        session().set(SessionPhase::Anonymous);
        awaitTask(bootstrapPush(container()));
        QTRY_VERIFY(!storedToken());
        QCOMPARE(pushRequests().size(), 1);
        QCOMPARE(pushRequests()[0].method, QByteArray("DELETE"));

        session().set(SessionPhase::Authenticated, "ana"); // no token on this platform
        QCoreApplication::processEvents();
        QCOMPARE(pushRequests().size(), 1);
    }

    void bootstrapSetsUpNotificationsOnceThenFollowsTheSession()
    {
        auto notifications = std::make_shared<RecordingNotifications>();
        notifications->fail = true;
        container().overrideWithValue<LocalNotifications>(localNotificationsProvider, notifications);
        // Both the token and the signed-in session exist before the controller starts, and it must
        // still register them.
        m_tokens->hand(QString("tok-9"));
        session().set(SessionPhase::Authenticated, "ana");

        // Has to come before the start-up that logs the warning. The text must match exactly, and
        // Qt Test fails the case if the warning never arrives.
        QTest::ignoreMessage(QtWarningMsg, "LocalNotifications.initialize failed\n  error: no notification service");
        awaitTask(bootstrapPush(container()));
        QCOMPARE(notifications->initializations, 1);
        QCOMPARE(notifications->settings.smallIcon, QString("@mipmap/ic_launcher"));
        QCOMPARE(notifications->settings.categories.size(), 3);
        QCOMPARE(notifications->settings.categories[0].actions.size(), 3);
        // The second action of the first category is the one that takes typed text.
        QVERIFY(notifications->settings.categories[0].actions[1].textInput);
        // Indexes start at 0, so this is the fourth action of the third category.
        QCOMPARE(notifications->settings.categories[2].actions[3].id, QString("CALL_QUICK_3"));
        QCOMPARE(notifications->settings.categories[2].actions[3].title, QString("Te ligo mais tarde"));
        QTRY_COMPARE(storedToken(), std::optional<QString>("tok-9")); // the controller started anyway

        // The start-up has already tried once. The handler remembers the attempt, not its success,
        // so this call does not reach the notifications again.
        awaitTask(container().read(pushHandlerProvider)->initialize());
        QCOMPARE(notifications->initializations, 1); // once, even after a failure
    }
};

KOVA_TEST_GUILESS_MAIN(TestPushRegistration)
#include "tst_push_registration.moc"
