/*
 * Runs a fake chat server and a provider container in one rig, then drives the session controller
 * and checks what per-user data sees of it. A login or an expiry goes in through the controller
 * and comes out as a phase, a username and a change signal on the watch, and as loaded or emptied
 * contacts in their repository. The tests share the rig, which is rebuilt around each one, so no
 * session or request log carries over.
 */
#include "data/push/push_providers.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/data/session_watch_provider.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "services/session/session_providers.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QSignalSpy>
#include <QTest>

// The session as per-user data sees it, fed by the session controller: signing in and out
// against the fake chat server reaches the contacts and the push registration.
class TestSessionWatch : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;

    ProviderContainer& container() { return *m_rig->container; }
    SessionController& controller() { return *container().read(sessionControllerProvider); }
    SessionWatch& watch() { return *container().read(sessionWatchProvider); }
    FakeServerState& state() { return m_rig->server->state(); }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        // The override goes in before a test reads its first provider, so what depends on the
        // store gets this in-memory one, empty for each test.
        container().overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::make_shared<InMemoryKeyValueStore>());
        seedDemoAccounts(state());
    }
    void cleanup() { m_rig.reset(); }

    void followsTheSessionController()
    {
        QVERIFY(watch().phase() == SessionPhase::Unknown);
        QSignalSpy changed(&watch(), &SessionWatch::changed);

        QVERIFY(awaitTask(controller().login("ana", "ana12345")).isOk());
        QVERIFY(watch().phase() == SessionPhase::Authenticated);
        QCOMPARE(watch().username(), QString("ana"));

        controller().markExpired();
        QVERIFY(watch().phase() == SessionPhase::Expired);
        QVERIFY(watch().username().isEmpty());
        // One change for the login and one for the expiry; the spy starts while the phase is still
        // Unknown.
        QCOMPARE(changed.count(), 2);
    }

    // The server's endpoints act for the account of the session cookie; signing out
    // empties the received requests, and the ended session's repository asks the server
    // nothing more.
    void signingInAndOutReachesTheContacts()
    {
        // demo owns the pending row and ana is its contact, so it is incoming once ana signs in.
        // The row has no display name, yet "Demo Kova" is expected below.
        state().contactRows.append(QJsonObject{{"id", 1}, {"owner_name", "demo"}, {"contact_name", "ana"}, {"status", "pending"}});
        QVERIFY(awaitTask(controller().login("ana", "ana12345")).isOk());
        auto contacts = container().read(contactsRepositoryProvider);
        QVERIFY(awaitTask(contacts->refresh()).isOk());
        QCOMPARE(contacts->pendingIncoming().size(), 1);
        QCOMPARE(contacts->pendingIncoming()[0].contactName, QString("demo"));
        QCOMPARE(contacts->pendingIncoming()[0].displayName, std::optional<QString>("Demo Kova"));

        awaitTask(controller().logout());
        QVERIFY(contacts->pendingIncoming().isEmpty());
        // Counted after the logout, so requests made up to then don't matter; the refused refresh
        // must leave the number unchanged.
        const qsizetype asked = m_rig->server->requestsTo("/api/contacts.php").size();
        // Has to come before the refresh that logs the warning; QTest also fails the test if the
        // warning never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ContactsRepository.refresh falhou"));
        QVERIFY(!awaitTask(contacts->refresh()).isOk());
        QCOMPARE(m_rig->server->requestsTo("/api/contacts.php").size(), asked);
    }
};

KOVA_TEST_GUILESS_MAIN(TestSessionWatch)
#include "tst_session_watch.moc"
