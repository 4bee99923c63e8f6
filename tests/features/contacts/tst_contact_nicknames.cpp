/*
 * Tests the map of nicknames kept on this device: how its JSON text is read, looked up, changed
 * and written back. The notifier starts loading the map from the key-value store when it is first
 * read, publishes it in memory and writes the whole map on a save. Each test gets a new container
 * over an in-memory store, so stored text and read failures have to be set up before the notifier
 * is first touched if the load is to see them. The last test swaps in a store whose reads wait for
 * a gate.
 */
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_keys.h"
#include "features/contacts/data/contacts_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/gated_key_value_store.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

// Device-local nicknames: the stored map, saving, and the display override.
class TestContactNicknames : public QObject {
    Q_OBJECT

    std::unique_ptr<ProviderContainer> m_container;
    std::shared_ptr<InMemoryKeyValueStore> m_store;

    ContactNicknamesNotifier& notifier() { return *m_container->read(contactNicknamesProvider); }
    void loaded()
    {
        // The load may be over by the first read, and then no signal would follow, so this waits
        // only while it is still running.
        if (notifier().isLoading()) {
            QSignalSpy changed(&notifier(), &ContactNicknamesNotifier::changed);
            QVERIFY(changed.wait(5000));
        }
    }
    std::optional<QString> display(const QString& user) { return *m_container->read(nicknameDisplayProvider(user)); }
    QJsonObject stored() { return QJsonDocument::fromJson(m_store->values.value(StorageKeys::contactNicknames).toUtf8()).object(); }

private slots:
    void init()
    {
        m_container = std::make_unique<ProviderContainer>();
        m_store = std::make_shared<InMemoryKeyValueStore>();
        // In place before the first read, or the notifier would be built on another store.
        m_container->overrideWithValue<KeyValueStore>(keyValueStoreProvider, m_store);
    }
    void cleanup()
    {
        m_container.reset();
        m_store.reset();
    }

    void displayOverride_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("expected"); // "-": none
        QTest::newRow("shown") << " Bia " << true << "Bia";
        QTest::newRow("switch off") << "Bia" << false << "-";
        QTest::newRow("blank") << "   " << true << "-";
    }
    void displayOverride()
    {
        QFETCH(QString, nickname);
        QFETCH(bool, show);
        QFETCH(QString, expected);
        // The text is trimmed first, so " Bia " shows as "Bia", and three blanks count as none
        // even with the switch on.
        QCOMPARE(ContactNickname({nickname, show}).displayOverride().value_or("-"), expected);
    }

    void storedMapLoads_data()
    {
        QTest::addColumn<QString>("stored"); // "-": no key
        QTest::addColumn<int>("entries");
        QTest::newRow("no key") << "-" << 0;
        QTest::newRow("empty text") << "" << 0;
        QTest::newRow("two entries")
            << "{\"bia\":{\"nickname\":\"B\",\"show_in_lists\":true},\"rui\":{\"show_in_lists\":false}}" << 2;
        QTest::newRow("absent members") << "{\"bia\":{}}" << 1;
        QTest::newRow("null nickname") << "{\"bia\":{\"nickname\":null}}" << 1;
        QTest::newRow("bad json") << "{\"bia\":" << 0;
        QTest::newRow("not an object") << "[1]" << 0;
        // Reading is all or nothing: the entry for bia is well formed here, yet the bad one for
        // rui empties the whole map.
        QTest::newRow("one member not an object") << "{\"bia\":{\"nickname\":\"B\"},\"rui\":3}" << 0;
        QTest::newRow("nickname not a text") << "{\"bia\":{\"nickname\":\"B\"},\"rui\":{\"nickname\":5}}" << 0;
        QTest::newRow("switch not a boolean") << "{\"rui\":{\"show_in_lists\":1}}" << 0;
    }
    void storedMapLoads()
    {
        QFETCH(QString, stored);
        QFETCH(int, entries);
        if (stored != "-")
            m_store->values.insert(StorageKeys::contactNicknames, stored);
        loaded();
        // Unreadable text is treated as an empty map and not as a failed load; hasFailed is for an
        // error from the store itself.
        QVERIFY(!notifier().hasFailed());
        QCOMPARE(notifier().nicknames().size(), entries);
        QCOMPARE(m_store->writes, 0); // nothing is written back
    }

    void keysAreKeptAsStoredAndLookedUpLowerCased()
    {
        m_store->values.insert(StorageKeys::contactNicknames,
                               "{\"bia\":{\"nickname\":\" Bi \",\"show_in_lists\":true},\"Rui\":{\"nickname\":\"R\",\"show_in_lists\":true}}");
        loaded();
        // The lookup turns "BIA" into "bia" and leaves the stored blanks in place; the display
        // trims them.
        QCOMPARE(notifier().forUsername("BIA")->nickname, QString(" Bi "));
        QCOMPARE(display("Bia"), std::optional<QString>("Bi"));
        QVERIFY(!notifier().forUsername("rui")); // stored under "Rui", never matched
        QVERIFY(!display("Rui"));
    }

    void saving()
    {
        loaded();
        QCOMPARE(display("bia"), std::nullopt);

        awaitTask(notifier().save("Bia", "  Bibi  ", true));
        // A save lower-cases the key and trims the nickname, unlike the load, which keeps both as
        // they are.
        QCOMPARE(notifier().forUsername("bia")->nickname, QString("Bibi"));
        QCOMPARE(display("BIA"), std::optional<QString>("Bibi"));
        QCOMPARE(stored(), (QJsonObject{{"bia", QJsonObject{{"nickname", "Bibi"}, {"show_in_lists", true}}}}));

        awaitTask(notifier().save("rui", "Rui R", false));
        QCOMPARE(display("rui"), std::nullopt); // kept, not shown
        awaitTask(notifier().save("BIA", "B", true)); // same entry, in its place
        // Compared as text, since a QJsonObject sorts its keys and could not show whether the
        // written order held.
        QCOMPARE(QString::fromUtf8(m_store->values.value(StorageKeys::contactNicknames).toUtf8()),
                 QString("{\"bia\":{\"nickname\":\"B\",\"show_in_lists\":true},\"rui\":{\"nickname\":\"Rui R\",\"show_in_lists\":false}}"));

        awaitTask(notifier().save("zoe", "", true)); // kept, shows nothing
        QVERIFY(notifier().forUsername("zoe"));
        QCOMPARE(display("zoe"), std::nullopt);

        // Removal takes both a blank nickname and the switch off; zoe above is blank with the
        // switch on and stays. That leaves rui and zoe.
        awaitTask(notifier().save("bia", "  ", false)); // removed
        QVERIFY(!notifier().forUsername("bia"));
        QVERIFY(!stored().contains("bia"));
        QCOMPARE(stored().size(), 2);
    }

    void aFailedWriteFailsTheSaveAndKeepsThePublishedMap()
    {
        loaded();
        m_store->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(notifier().save("bia", "B", true)));
        // The map changes in memory before the write is known to succeed, so the new nickname is
        // shown even though the task throws.
        QCOMPARE(display("bia"), std::optional<QString>("B"));
    }

    void aFailedLoadShowsNoNicknames()
    {
        m_store->values.insert(StorageKeys::contactNicknames, "{\"bia\":{\"nickname\":\"B\",\"show_in_lists\":true}}");
        m_store->failReads = true;
        loaded();
        QVERIFY(notifier().hasFailed());
        QVERIFY(!notifier().forUsername("bia"));
        QVERIFY(!display("bia"));
    }

    // A save made while the stored map is still loading waits for it, so the stored
    // nicknames survive.
    void savingBeforeTheMapHasLoadedKeepsTheStoredNicknames()
    {
        auto gated = std::make_shared<GatedKeyValueStore>();
        gated->inner.values.insert(StorageKeys::contactNicknames, "{\"rui\":{\"nickname\":\"R\",\"show_in_lists\":true}}");
        // Replaces the container from init(), so that this notifier is built on the gated store.
        m_container = std::make_unique<ProviderContainer>();
        m_container->overrideWithValue<KeyValueStore>(keyValueStoreProvider, gated);
        QVERIFY(notifier().isLoading());
        QVERIFY(!display("rui"));

        // Both saves start right away and stop at the unfinished load, so neither has written yet.
        // Had they gone on with an empty map, the write would have lost rui.
        QCoro::Task<> first = notifier().save("bia", "B", true);
        QCoro::Task<> second = notifier().save("zoe", "Z", true);
        QVERIFY(!first.isReady());
        QCOMPARE(gated->inner.writes, 0);

        gated->open();
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(display("rui"), std::optional<QString>("R"));
        QCOMPARE(display("bia"), std::optional<QString>("B"));
        QCOMPARE(display("zoe"), std::optional<QString>("Z"));
        const QJsonObject saved = QJsonDocument::fromJson(gated->inner.values.value(StorageKeys::contactNicknames).toUtf8()).object();
        // The keys of a QJsonObject come sorted, so this checks which entries exist and not their
        // stored order.
        QCOMPARE(saved.keys(), (QStringList{"bia", "rui", "zoe"}));
    }
};

KOVA_TEST_GUILESS_MAIN(TestContactNicknames)
#include "tst_contact_nicknames.moc"
