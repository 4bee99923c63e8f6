/*
 * Runs the emoji recents notifier and the views built on it against an in-memory key-value store,
 * so a test can plant the stored JSON beforehand and read it back afterwards. QTest calls init
 * before each test and data row, which gives every run a fresh store and container. The notifier
 * tests go through loaded(), which waits until the first read is over; the last two tests use
 * StoredEmojiRecents, first with a shared container and then with none.
 */
#include "data/settings/emoji_recents_provider.h"
#include "data/settings/stored_emoji_recents.h"
#include "data/storage/secure_storage_service.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QSignalSpy>
#include <QTest>

// The recent emoji survive restarts and every picker sees the same list.
class TestEmojiRecentsStore : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryKeyValueStore> memory;
    std::unique_ptr<ProviderContainer> container;

    // The provider's notifier once its stored value has been read; null when it never is.
    std::shared_ptr<EmojiRecentsNotifier> loaded()
    {
        auto notifier = container->read(emojiRecentsProvider);
        const bool ready = QTest::qWaitFor([&notifier] { return !notifier->isLoading(); });
        return ready ? notifier : nullptr;
    }

private slots:
    void init()
    {
        memory = std::make_shared<InMemoryKeyValueStore>();
        container = std::make_unique<ProviderContainer>();
        // Set before any provider is read, so the notifier's storage ends up in the map the test
        // holds.
        container->overrideWithValue(secureStorageServiceProvider, std::make_shared<SecureStorageService>(memory));
    }

    void cleanup()
    {
        container.reset();
        memory.reset();
    }

    void readsTheStoredList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("absent") << QString() << QStringList{};
        QTest::newRow("a list") << R"(["a","b"])" << QStringList{"a", "b"};
        // JSON cut off halfway gives an empty list instead of a failed load.
        QTest::newRow("damaged") << R"(["a",)" << QStringList{};
    }

    void readsTheStoredList()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, list);
        // A null string stands for an absent key, so the first row leaves the map without an
        // entry.
        if (!stored.isNull())
            memory->values.insert(QStringLiteral("emoji_recents_v1"), stored);
        auto notifier = loaded();
        QVERIFY(notifier);
        QCOMPARE(notifier->value(), list);
    }

    void rememberPublishesAtOnceThenStores()
    {
        memory->values.insert(QStringLiteral("emoji_recents_v1"), R"(["a","b"])");
        auto notifier = loaded();
        QVERIFY(notifier);
        QSignalSpy changes(notifier.get(), &EmojiRecentsNotifier::valueChanged);
        // Not awaited yet, so the next check sees the list before the write is waited for.
        // Remembering "b" in ["a","b"] moves it to the front without a duplicate.
        auto storing = notifier->remember(QStringLiteral("b"));
        QCOMPARE(notifier->value(), (QStringList{"b", "a"}));
        awaitTask(std::move(storing));
        // The spy was attached after loading, so this one signal belongs to remember; finishing
        // the write adds none.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(memory->values.value(QStringLiteral("emoji_recents_v1")), QStringLiteral(R"(["b","a"])"));
    }

    void aFailedWriteKeepsTheListForThisRun()
    {
        auto notifier = loaded();
        QVERIFY(notifier);
        // Switched on after the load, so the write inside remember is what fails.
        memory->failWrites = true;
        bool failed = false;
        try {
            awaitTask(notifier->remember(QStringLiteral("x")));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(notifier->value(), QStringList{"x"});
    }

    void viewsShareOneList()
    {
        StoredEmojiRecents first;
        StoredEmojiRecents second;
        first.attach(container.get());
        second.attach(container.get());
        QSignalSpy secondChanges(&second, &StoredEmojiRecents::recentsChanged);
        first.remember(QStringLiteral("a"));
        QCOMPARE(second.recents(), QStringList{"a"});
        QVERIFY(secondChanges.count() >= 1);
        // The view's remember is not awaited here, so the test polls until the write lands.
        QTRY_COMPARE(memory->values.value(QStringLiteral("emoji_recents_v1")), QStringLiteral(R"(["a"])"));
    }

    void aViewWithoutContainerKeepsItsOwnList()
    {
        StoredEmojiRecents view;
        view.remember(QStringLiteral("a"));
        view.remember(QStringLiteral("b"));
        QCOMPARE(view.recents(), (QStringList{"b", "a"}));
    }
};

KOVA_TEST_GUILESS_MAIN(TestEmojiRecentsStore)
#include "tst_emoji_recents_store.moc"
