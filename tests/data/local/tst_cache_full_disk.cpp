#include "data/local/app_database.h"
#include "data/local/database_failure.h"
#include "data/local/stores/cache_write_maps.h"
#include "support/harness/full_cache.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QTest>

namespace {

MessageWrite fullDiskMessage(qint64 id, const QString& status = QStringLiteral("sent"), int pages = 1)
{
    return CacheWriteMaps::message({{"id", id},
                                    {"conversation_id", 7},
                                    {"sender", "eu"},
                                    {"msg_type", "text"},
                                    {"status", status},
                                    {"message", FullCache::textLongerThanAPage(QString()).repeated(pages)},
                                    {"timestamp", 1'700'000'000'000LL + id}});
}

// The failure of a task, as the database hands it over.
template <typename T>
std::optional<DatabaseException> fullDiskFailure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const DatabaseException& e) {
        return e;
    }
    return std::nullopt;
}

qsizetype fullDiskLinesStarting(const LogCapture& log, const QString& prefix)
{
    qsizetype count = 0;
    for (const QString& line : log.lines())
        count += line.contains(prefix) ? 1 : 0;
    return count;
}

} // namespace

// A cache that cannot grow: writes fail with a clear error, reads and the program go on,
// nothing already stored is touched, and writing works again once there is room.
class TestCacheFullDisk : public QObject {
    Q_OBJECT

private slots:
    void writesFailClearlyWhileReadsGoOn()
    {
        LogCapture log;
        TestCache cache;
        awaitTask(cache.db->insertMessage(fullDiskMessage(-1, QStringLiteral("queued"))));
        awaitTask(cache.db->insertMessage(fullDiskMessage(10)));
        FullCache::fill(*cache.db);

        for (const qint64 id : {11, 12}) {
            const std::optional<DatabaseException> failure = fullDiskFailure(cache.db->insertMessage(fullDiskMessage(id)));
            QVERIFY(failure);
            QVERIFY(DatabaseFailure::isCacheFull(*failure));
            QVERIFY2(failure->message().contains(QStringLiteral("the disk is full")), qPrintable(failure->message()));
        }
        // Said once, not once per failed write.
        QCOMPARE(fullDiskLinesStarting(log, QStringLiteral("[cache] the disk has no room for the cache")), 1);

        // What was stored is still there, the outbox included.
        QVERIFY(awaitTask(cache.db->messageById(10)));
        QVERIFY(!awaitTask(cache.db->messageById(11)));
        QCOMPARE(awaitTask(cache.db->queuedMessages()).size(), 1);
        // A change in place still fits.
        awaitTask(cache.db->setMessageStatus(-1, QStringLiteral("failed")));
        QCOMPARE(awaitTask(cache.db->messageById(-1))->status, QStringLiteral("failed"));

        FullCache::makeRoom(*cache.db);
        awaitTask(cache.db->insertMessage(fullDiskMessage(11)));
        QVERIFY(awaitTask(cache.db->messageById(11)));
        QCOMPARE(fullDiskLinesStarting(log, QStringLiteral("[cache] the cache is written again")), 1);
    }

    void aTransactionThatRunsOutOfRoomLeavesNothingHalfDone()
    {
        // The swap of a sent message's temporary row for the confirmed one: the removal
        // must not land without the insert (which needs more pages than the removal frees).
        TestCache cache;
        awaitTask(cache.db->insertMessage(fullDiskMessage(-5, QStringLiteral("sending"))));
        FullCache::fill(*cache.db);
        const MessageWrite confirmed = fullDiskMessage(50, QStringLiteral("sent"), 3);
        const std::optional<DatabaseException> failure = fullDiskFailure(cache.db->transaction([confirmed](CacheOperations& ops) {
            ops.messages().remove(-5);
            ops.messages().insert(confirmed);
        }));
        QVERIFY(failure && DatabaseFailure::isCacheFull(*failure));
        QCOMPARE(awaitTask(cache.db->messageById(-5))->status, QStringLiteral("sending"));
        QVERIFY(!awaitTask(cache.db->messageById(50)));

        // The connection is usable for the next transaction.
        FullCache::makeRoom(*cache.db);
        awaitTask(cache.db->transaction([confirmed](CacheOperations& ops) {
            ops.messages().remove(-5);
            ops.messages().insert(confirmed);
        }));
        QVERIFY(!awaitTask(cache.db->messageById(-5)));
        QVERIFY(awaitTask(cache.db->messageById(50)));
    }
};

KOVA_TEST_GUILESS_MAIN(TestCacheFullDisk)
#include "tst_cache_full_disk.moc"
