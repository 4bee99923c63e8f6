/*
 * Lets several database instances over one cache file set it up and write to it at the same time,
 * and expects that no operation fails and no row is lost. Tasks are gathered in a vector before
 * the first is awaited, so the instances' work overlaps. The totals are then read back through
 * either instance, since both see the same file.
 */
#include "data/local/app_database.h"
#include "data/local/stores/cache_write_maps.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QTest>

namespace {

// The ids spread over five conversations. No status is given, so the rows counted as 'read' later
// are those that were bumped.
QVariantMap plainMessage(qint64 id)
{
    return {{"id", id}, {"conversation_id", id % 5}, {"sender", "ana"}, {"msg_type", "text"},
            {"timestamp", 1'700'000'000'000LL + id}, {"message", QStringLiteral("mensagem %1").arg(id)}};
}

/// Every kind of write one instance makes while the other does the same.
void startWrites(AppDatabase& db, qint64 base, std::vector<QCoro::Task<>>& tasks)
{
    // Single inserts use base to base + 299 and the pages base + 1000 to base + 2499, so bases of
    // 0 and 100'000 never collide.
    for (qint64 i = 0; i < 300; ++i)
        tasks.push_back(db.insertMessage(CacheWriteMaps::message(plainMessage(base + i))));
    for (qint64 page = 0; page < 30; ++page) {
        tasks.push_back(db.transaction([base, page](CacheOperations& ops) {
            for (qint64 i = 0; i < 50; ++i)
                ops.messages().insert(CacheWriteMaps::message(plainMessage(base + 1000 + page * 50 + i)));
        }));
    }
    for (qint64 i = 0; i < 100; ++i) {
        // Bumps a message queued for insertion above, so the inserts have to come first.
        tasks.push_back(db.bumpMessageStatus(base + i, QStringLiteral("read")));
        tasks.push_back(db.setGlobalWsSeq(base + i));
        tasks.push_back(db.upsertConversation(CacheWriteMaps::conversation({{"id", base + i}, {"title", "c"}})));
    }
}

} // namespace

class TestCacheConcurrency : public QObject {
    Q_OBJECT

private slots:
    void instancesOpenANewFileTogether();
    void twoInstancesWriteTheSameFile();
};

void TestCacheConcurrency::instancesOpenANewFileTogether()
{
    // Whichever instance sets the file up first, the others wait for it: none fails.
    for (int round = 0; round < 40; ++round) {
        // The race to set up a file happens once per file, so each round needs a new one.
        TestCache cache;
        auto second = cache.open();
        auto third = cache.open();
        std::vector<QCoro::Task<>> tasks;
        tasks.push_back(cache.db->setGlobalWsSeq(1));
        tasks.push_back(second->setGlobalWsSeq(2));
        tasks.push_back(third->setGlobalWsSeq(3));
        for (auto& task : tasks)
            awaitTask(std::move(task));
        // The highest sequence is expected whichever instance writes last.
        QCOMPARE(awaitTask(second->getGlobalWsSeq()), std::optional<qint64>(3));
    }
}

void TestCacheConcurrency::twoInstancesWriteTheSameFile()
{
    // Both instances open a new file at the same moment (one creates the schema, the other
    // waits for it) and then write at once.
    TestCache cache;
    auto other = cache.open();
    std::vector<QCoro::Task<>> tasks;
    startWrites(*cache.db, 0, tasks);
    startWrites(*other, 100'000, tasks);

    QStringList failures;
    for (auto& task : tasks) {
        // Catching here lets every task finish, so the check below can report how many failed.
        try {
            awaitTask(std::move(task));
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        }
    }
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + QStringLiteral(" failures, first: ") + failures.value(0)));

    const auto count = awaitTask(cache.db->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM messages_cache")));
    // Per instance, 300 single rows and 30 pages of 50, so 3600 in total.
    QCOMPARE(count.first().value("n").toLongLong(), 2 * (300 + 1500));
    const auto read = awaitTask(cache.db->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM messages_cache WHERE status = 'read'")));
    QCOMPARE(read.first().value("n").toLongLong(), 200);
    // The second instance's last value, 100'000 + 99, is the highest written by either.
    QCOMPARE(awaitTask(other->getGlobalWsSeq()), std::optional<qint64>(100'099));
    const auto conversations = awaitTask(other->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM conversations_cache")));
    QCOMPARE(conversations.first().value("n").toLongLong(), 200);
    QCOMPARE(awaitTask(other->customSelect(QStringLiteral("PRAGMA user_version"))).first().value("user_version").toInt(), 11);
}

KOVA_TEST_GUILESS_MAIN(TestCacheConcurrency)
#include "tst_cache_concurrency.moc"
