/*
 * Tests two numeric settings kept as text in the settings store, and the text form of the offline
 * sync progress. Each settings test builds its own Fixture, plants a stored text if it needs one,
 * and only then reads the provider, because the notifier takes its value from the store while
 * loading. The two settings treat odd input differently: the sync window accepts a fixed choice of
 * months and otherwise stays as it is or falls back to 3, while the page size pulls numbers into
 * the range 5 to 200 and uses 20 for text it cannot read.
 */
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_keys.h"
#include "data/sync/offline_sync_progress.h"
#include "data/sync/sync_settings_providers.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Stored = std::optional<QString>;

// A settings store and a container wired together, local to one test so that no value leaks into
// the next.
struct Fixture {
    Fixture()
    {
        container.overrideWithValue(secureStorageServiceProvider, std::make_shared<SecureStorageService>(store));
    }
    // Declared before the container, so it is built first and is ready when the constructor body
    // hands it to the service.
    std::shared_ptr<InMemoryKeyValueStore> store = std::make_shared<InMemoryKeyValueStore>();
    ProviderContainer container;
};

} // namespace

// Lets the optional text be a column of test data; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Stored)

// The sync window and chat page size settings, over the settings store.
class TestSyncSettings : public QObject {
    Q_OBJECT
private slots:
    void syncWindowFromStore_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<int>("months");
        QTest::newRow("absent") << Stored() << 3;
        QTest::newRow("one") << Stored("1") << 1;
        QTest::newRow("six") << Stored("6") << 6;
        QTest::newRow("twelve") << Stored("12") << 12;
        // An unoffered number gives the default 3, not the nearest choice, which would be 6.
        QTest::newRow("five is not offered") << Stored("5") << 3;
        QTest::newRow("not a number") << Stored("abc") << 3;
        QTest::newRow("empty") << Stored("") << 3;
        QTest::newRow("zero") << Stored("0") << 3;
    }
    void syncWindowFromStore()
    {
        QFETCH(Stored, stored);
        QFETCH(int, months);
        Fixture f;
        if (stored)
            f.store->values.insert(StorageKeys::syncWindowMonths, *stored);
        auto notifier = f.container.read(syncWindowMonthsProvider);
        // The loaded task yields the value once the read is over, so the check of value() below
        // cannot run too early.
        QCOMPARE(awaitTask(notifier->loaded()), months);
        QCOMPARE(notifier->value(), months);
    }

    void syncWindowSetKeepsToTheOfferedValues()
    {
        Fixture f;
        auto notifier = f.container.read(syncWindowMonthsProvider);
        // Waiting for the load before attaching the spy keeps changes made by loading out of the
        // count.
        awaitTask(notifier->loaded());
        QSignalSpy changes(notifier.get(), &SyncWindowNotifier::valueChanged);

        // 4 is not offered, so the call leaves the value, the store and the listeners alone; it
        // completes without an error.
        awaitTask(notifier->set(4));
        QCOMPARE(notifier->value(), 3);
        QVERIFY(!f.store->values.contains(StorageKeys::syncWindowMonths));
        QCOMPARE(changes.count(), 0);

        awaitTask(notifier->set(6));
        QCOMPARE(notifier->value(), 6);
        QCOMPARE(f.store->values.value(StorageKeys::syncWindowMonths), QStringLiteral("6"));
        QCOMPARE(changes.count(), 1);
    }

    void syncWindowReadFailureGivesTheDefault()
    {
        Fixture f;
        f.store->failReads = true;
        auto notifier = f.container.read(syncWindowMonthsProvider);
        // A failing store does not make the task throw: it yields the default, and the failure can
        // be seen through hasFailed.
        QCOMPARE(awaitTask(notifier->loaded()), 3);
        QVERIFY(notifier->hasFailed());
    }

    void pageSizeFromStore_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<int>("size");
        QTest::newRow("absent") << Stored() << 20;
        QTest::newRow("empty") << Stored("") << 20;
        QTest::newRow("not a number") << Stored("x") << 20;
        QTest::newRow("in range") << Stored("50") << 50;
        // A readable number outside the range goes to the nearest bound: 1000 becomes 200, and 2
        // or -7 becomes 5.
        QTest::newRow("too large") << Stored("1000") << 200;
        QTest::newRow("too small") << Stored("2") << 5;
        QTest::newRow("negative") << Stored("-7") << 5;
        // Too many digits to parse as a number, so it counts as unreadable and gives 20, not the
        // upper bound 200.
        QTest::newRow("beyond 64 bits") << Stored("99999999999999999999") << 20;
    }
    void pageSizeFromStore()
    {
        QFETCH(Stored, stored);
        QFETCH(int, size);
        // Checks the parser directly first, then the same text by way of the store and the
        // provider.
        QCOMPARE(PageSizeNotifier::_parse(stored), size);

        Fixture f;
        if (stored)
            f.store->values.insert(StorageKeys::chatPageSize, *stored);
        auto notifier = f.container.read(pageSizeProvider);
        QTRY_VERIFY(!notifier->isLoading());
        QCOMPARE(notifier->value(), size);
    }

    void pageSizeSetClampsAndStores()
    {
        Fixture f;
        auto notifier = f.container.read(pageSizeProvider);
        QTRY_VERIFY(!notifier->isLoading());
        awaitTask(notifier->set(0));
        QCOMPARE(notifier->value(), 5);
        // The clamped number is what gets stored, not the 0 that was asked for.
        QCOMPARE(f.store->values.value(StorageKeys::chatPageSize), QStringLiteral("5"));
        awaitTask(notifier->set(201));
        QCOMPARE(f.store->values.value(StorageKeys::chatPageSize), QStringLiteral("200"));
    }

    void progressTextForm()
    {
        const OfflineSyncProgress running{3, 1, QStringLiteral("Ana"), true};
        QCOMPARE(running.toString(), QStringLiteral("OfflineSyncProgress(total: 3, done: 1, currentLabel: Ana, isRunning: true)"));
        // Finishing clears the label and the running flag but keeps the counts, so a run stopped
        // at 1 of 3 still says so.
        const OfflineSyncProgress finished = running.finished();
        QCOMPARE(finished, (OfflineSyncProgress{3, 1, std::nullopt, false}));
        QCOMPARE(finished.toString(), QStringLiteral("OfflineSyncProgress(total: 3, done: 1, currentLabel: null, isRunning: false)"));
        // Unequal values may share a hash in general; this pair differs in label and flag and must
        // not.
        QVERIFY(qHash(running) != qHash(finished));
    }
};

KOVA_TEST_GUILESS_MAIN(TestSyncSettings)
#include "tst_sync_settings.moc"
