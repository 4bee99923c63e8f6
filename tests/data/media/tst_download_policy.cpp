/*
 * Checks how a download policy travels between its JSON text, the key-value store and the provider
 * that hands it out. Before each test, init puts a fresh in-memory store into a fresh container,
 * so the repository and the provider read whatever text the test left in that store. The tests
 * share the store object with the code under test: they plant raw text, switch on read or write
 * failures, and look at what was written. Loading is expected to end in a policy whatever the
 * store holds, while saving lets its failure through.
 */
#include "data/media/download_policy.h"
#include "data/media/download_policy_repository.h"
#include "data/media/providers.h"
#include "data/storage/storage_keys.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>


namespace {

// Arguments go image, audio, file, the same order in which the fields appear in the stored text.
DownloadPolicy policy(DownloadMode image, DownloadMode audio, DownloadMode file)
{
    DownloadPolicy p;
    p.image = image;
    p.audio = audio;
    p.file = file;
    return p;
}

using enum DownloadMode;

} // namespace

// The download policy, its stored form and where it is kept.
class TestDownloadPolicy : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryKeyValueStore> m_store;
    // Rebuilt for each test, since providers hold on to the values they have loaded.
    std::unique_ptr<ProviderContainer> m_container;

    DownloadPolicyRepository& repository() { return *m_container->read(downloadPolicyRepositoryProvider); }

private slots:
    void init()
    {
        m_store = std::make_shared<InMemoryKeyValueStore>();
        m_container = std::make_unique<ProviderContainer>();
        m_container->overrideWithValue<KeyValueStore>(keyValueStoreProvider, m_store);
    }
    void cleanup() { m_container.reset(); }

    void defaultsAndForms()
    {
        const DownloadPolicy defaults;
        QCOMPARE(defaults, policy(wifiOnly, always, wifiOnly));
        QCOMPARE(defaults.toJsonText(), QByteArray("{\"image\":\"wifiOnly\",\"audio\":\"always\",\"file\":\"wifiOnly\"}"));
        QCOMPARE(DownloadPolicy::fromJson(defaults.toJson()), defaults);
        QCOMPARE(toString(wifiOnly), QString("DownloadMode.wifiOnly"));
        // Pins the order of the modes from the least to the most restrictive, so moving an
        // enumerator breaks this test.
        QVERIFY(always < wifiOnly && wifiOnly < never);
    }

    // The arguments of copyWith are image and file, and a missing one keeps the present value.
    // Audio starts as never, not its default of always, so a copy that reset it would show.
    void copyWithNeverChangesAudio()
    {
        const DownloadPolicy stored = policy(wifiOnly, never, wifiOnly);
        QCOMPARE(stored.copyWith(always), policy(always, never, wifiOnly));
        QCOMPARE(stored.copyWith(std::nullopt, never), policy(wifiOnly, never, never));
        QCOMPARE(stored.copyWith(), stored);
        // The two differ in audio alone, so equality has to take that field into account.
        QVERIFY(!(stored == DownloadPolicy{}));
    }

    // What the repository reads back from the stored text (absent: nothing stored).
    void load_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<DownloadPolicy>("expected");
        using S = std::optional<QString>;
        const DownloadPolicy defaults;
        QTest::newRow("nothing") << S() << defaults;
        QTest::newRow("empty") << S("") << defaults;
        QTest::newRow("not JSON") << S("image=never") << defaults;
        QTest::newRow("a list") << S("[\"never\"]") << defaults;
        // Fields that are absent get their own defaults: audio becomes always and file wifiOnly.
        QTest::newRow("image only") << S("{\"image\":\"never\"}") << policy(never, always, wifiOnly);
        QTest::newRow("all three") << S("{\"image\":\"always\",\"audio\":\"never\",\"file\":\"never\"}")
                                   << policy(always, never, never);
        // An unknown word costs its own field only: image returns to wifiOnly, while file keeps
        // the stored always.
        QTest::newRow("unknown text falls back per field") << S("{\"image\":\"sometimes\",\"file\":\"always\"}")
                                                           << policy(wifiOnly, always, always);
        QTest::newRow("null is missing") << S("{\"image\":null,\"file\":\"never\"}") << policy(wifiOnly, always, never);
        // A value of the wrong JSON type discards the whole text, so the valid "never" for file is
        // lost as well.
        QTest::newRow("a number spoils all") << S("{\"image\":3,\"file\":\"never\"}") << defaults;
        QTest::newRow("a list spoils all") << S("{\"audio\":[],\"file\":\"never\"}") << defaults;
    }
    void load()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(DownloadPolicy, expected);
        // An absent value leaves the key out of the store altogether, which is a different case
        // from the row that stores an empty text.
        if (stored)
            m_store->values.insert(StorageKeys::downloadPolicy, *stored);
        QCOMPARE(awaitTask(repository().load()), expected);
    }

    void loadNeverFails()
    {
        m_store->values.insert(StorageKeys::downloadPolicy, "{\"image\":\"never\"}");
        // The stored text is valid and says never for image, so getting the defaults back shows
        // that the read error was turned into them.
        m_store->failReads = true;
        QCOMPARE(awaitTask(repository().load()), DownloadPolicy{});
    }

    void saveWritesTheOrderedForm()
    {
        awaitTask(repository().save(policy(never, always, always)));
        // Compares raw text, so the order of the fields counts and not just their values.
        QCOMPARE(m_store->values.value(StorageKeys::downloadPolicy),
                 QString("{\"image\":\"never\",\"audio\":\"always\",\"file\":\"always\"}"));
        QCOMPARE(awaitTask(repository().load()), policy(never, always, always));
        m_store->failWrites = true;
        // Unlike load, save must report a failing store to its caller.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(repository().save(DownloadPolicy{})));
    }

    void providerLoadsAndReloadsWhenInvalidated()
    {
        m_store->values.insert(StorageKeys::downloadPolicy, "{\"image\":\"always\"}");
        auto value = m_container->read(downloadPolicyProvider);
        QCOMPARE(awaitTask(value->result()), policy(always, always, wifiOnly));
        QVERIFY(value->hasValue());
        QCOMPARE(*value->value(), policy(always, always, wifiOnly));

        awaitTask(repository().save(policy(never, always, never)));
        // Saving changes the store but not the value already loaded: image is still always here,
        // though never has been written. Whoever saves has to invalidate the provider too.
        QCOMPARE(*m_container->read(downloadPolicyProvider)->value(), policy(always, always, wifiOnly)); // held
        m_container->invalidate(downloadPolicyProvider);
        auto reloaded = m_container->read(downloadPolicyProvider);
        // Invalidating must give a new object; the one read earlier is not refilled in place.
        QVERIFY(reloaded != value);
        QCOMPARE(awaitTask(reloaded->result()), policy(never, always, never));
    }
};

KOVA_TEST_GUILESS_MAIN(TestDownloadPolicy)
#include "tst_download_policy.moc"
