/*
 * Exercises the secure storage service over an in-memory key-value store whose map the tests read
 * and fill directly. Each test gets a new store shared with a new service, calls an accessor to
 * its end with awaitTask, and then looks either at the returned value or at the raw entry under
 * its key. Together the tests separate three outcomes: an absent or unreadable value reads as
 * nothing, a null value passed to a setter deletes the key, and a failing store throws to the
 * caller.
 */
#include "support/harness/await_task.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_keys.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/platform/in_memory_key_value_store.h"
#include "support/harness/test_main.h"

#include <QTest>

// JSON written with single quotes, for readability.
[[maybe_unused]] static QByteArray q(const char* json)
{
    // Replaces every single quote, so the text passed in cannot contain an apostrophe of its own.
    return QByteArray(json).replace('\'', '"');
}

class TestSecureStorageService : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_store = std::make_shared<InMemoryKeyValueStore>();
        m_service = std::make_unique<SecureStorageService>(m_store);
    }

    void sessionUserRoundTripsAndNothingDeletesIt()
    {
        const User ana{QStringLiteral("ana"), QStringLiteral("Ana"), false, std::nullopt};
        awaitTask(m_service->setSessionUser(ana));
        QVERIFY(m_store->values.contains(StorageKeys::sessionUser));
        QCOMPARE(awaitTask(m_service->getSessionUser()), std::optional<User>(ana));

        // Setting no user removes the entry itself; it does not store an empty text or a JSON
        // null.
        awaitTask(m_service->setSessionUser(std::nullopt));
        QVERIFY(!m_store->values.contains(StorageKeys::sessionUser));
        QCOMPARE(awaitTask(m_service->getSessionUser()), std::nullopt);
    }

    void unreadableSessionReadsAsNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "";
        QTest::newRow("array") << QString(q("[{'name':'ana'}]"));
        QTest::newRow("null") << "null";
        QTest::newRow("broken") << QString(q("{'name':'ana'"));
        QTest::newRow("empty name") << QString(q("{'name':''}"));
        // One field of the wrong type discards the whole session, although the name by itself
        // would be usable.
        QTest::newRow("display name not a text") << QString(q("{'name':'ana','displayName':5}"));
        QTest::newRow("string") << QString(q("'ana'"));
    }
    void unreadableSessionReadsAsNone()
    {
        QFETCH(QString, stored);
        m_store->values.insert(StorageKeys::sessionUser, stored);
        QCOMPARE(awaitTask(m_service->getSessionUser()), std::nullopt);
        QCOMPARE(m_store->values.value(StorageKeys::sessionUser), stored); // left untouched
    }

    void typedAccessorsUseTheirKeys()
    {
        awaitTask(m_service->setLastUsername(QStringLiteral("ana")));
        awaitTask(m_service->setFcmDeviceToken(QStringLiteral("tok")));
        const QString policy = QString(q("{'image':'never'}"));
        awaitTask(m_service->setDownloadPolicyJson(policy));
        awaitTask(m_service->write(StorageKeys::themeMode, QStringLiteral("dark")));

        // Comparing the whole map shows that each setter writes under its own key and nowhere
        // else. The keys are spelled out here, so changing a constant in StorageKeys, which would
        // cut users off from their saved values, fails the test.
        QCOMPARE(m_store->values,
                 (QMap<QString, QString>{{"last_username", "ana"},
                                         {"fcm_device_token", "tok"},
                                         {"download_policy_v1", policy},
                                         {"theme_mode", "dark"}}));
        QCOMPARE(awaitTask(m_service->getLastUsername()), std::optional<QString>("ana"));
        QCOMPARE(awaitTask(m_service->getFcmDeviceToken()), std::optional<QString>("tok"));
        QCOMPARE(awaitTask(m_service->getDownloadPolicyJson()), std::optional<QString>(policy));
        QCOMPARE(awaitTask(m_service->read(QStringLiteral("theme_mode"))), std::optional<QString>("dark"));
        // A key that was never written reads as no value, not as an empty string.
        QCOMPARE(awaitTask(m_service->read(QStringLiteral("font_scale"))), std::nullopt);

        awaitTask(m_service->setFcmDeviceToken(std::nullopt));
        QVERIFY(!m_store->values.contains(StorageKeys::fcmDeviceToken));
    }

    void storeFailuresReachTheCaller()
    {
        m_store->failReads = true;
        QVERIFY_THROWS_EXCEPTION(KeyValueStoreError, awaitTask(m_service->getLastUsername()));
        // Unlike a damaged entry, which reads as no user, a store that cannot be read must not
        // look like a signed-out session.
        QVERIFY_THROWS_EXCEPTION(KeyValueStoreError, awaitTask(m_service->getSessionUser()));
        m_store->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(KeyValueStoreError, awaitTask(m_service->setLastUsername("ana")));
        // Clearing the user takes the delete path, so this covers failing removals as well as
        // failing writes.
        QVERIFY_THROWS_EXCEPTION(KeyValueStoreError, awaitTask(m_service->setSessionUser(std::nullopt)));
    }

    void providerUsesThePlatformStore()
    {
        ProviderContainer container;
        // The type is named because m_store is a pointer to the in-memory class while the provider
        // deals in KeyValueStore.
        container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, m_store);
        auto service = container.read(secureStorageServiceProvider);
        // A second read must hand back the same service, not build another.
        QCOMPARE(container.read(secureStorageServiceProvider).get(), service.get());
        awaitTask(service->setLastUsername(QStringLiteral("bia")));
        QCOMPARE(m_store->values.value(StorageKeys::lastUsername), QStringLiteral("bia"));
    }

private:
    std::shared_ptr<InMemoryKeyValueStore> m_store;
    std::unique_ptr<SecureStorageService> m_service;
};

KOVA_TEST_GUILESS_MAIN(TestSecureStorageService)
#include "tst_secure_storage_service.moc"
