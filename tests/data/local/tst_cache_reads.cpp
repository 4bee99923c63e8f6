/*
 * Each case fills a fresh TestCache, then starts coroutines that run at once up to their first
 * suspension and resume only when the asking thread's event loop turns. The helper coroutines
 * write what they saw into objects owned by the test: an index into order, a text into events, a
 * thread pointer into an atomic. Comparing those records with the sequence of calls shows when and
 * where an answer came back. The coroutines hold plain pointers to these objects, which therefore
 * have to outlive them.
 */
#include "data/local/app_database.h"
#include "data/local/stores/cache_write_maps.h"
#include "support/harness/failure_of.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>
#include <optional>
#include <vector>

// How the answers of the cache's worker come back to the threads that asked: in the order
// asked, with failures in their place, after the change notices of the writes before them,
// in the asking thread, and never after the database is closed.

namespace {

constexpr qint64 kReadChat = 5;
constexpr qint64 kReadBase = 1'700'000'000'000LL;

// Odd ids come from ana and even ones from bruno. The id is also part of the text and the nonce,
// so a row can be traced to the message it was made from.
QVariantMap chatMessage(qint64 id, qint64 timestamp)
{
    return {{"id", id},          {"conversation_id", kReadChat}, {"sender", id % 2 ? "ana" : "bruno"},
            {"msg_type", "text"}, {"timestamp", timestamp},  {"status", "delivered"},
            {"message", QStringLiteral("mensagem %1").arg(id)}, {"client_nonce", QStringLiteral("n-%1").arg(id)}};
}

// Message i is stamped i seconds after kReadBase, so id order and time order agree and the ids on
// a page can be worked out by hand. The transaction is awaited, so the rows are in place on
// return.
void fillChat(TestCache& cache, int count)
{
    awaitTask(cache.db->transaction([count](CacheOperations& ops) {
        for (int i = 1; i <= count; ++i)
            ops.messages().insert(CacheWriteMaps::message(chatMessage(i, kReadBase + i * 1000)));
    }));
}

/// What one read gave: its rows, or the failure's message.
struct ReadOutcome {
    QList<MessageCacheRow> rows;
    QString failure;
};

/// Awaits a read and records, in `order`, when it resumed.
QCoro::Task<> recordRead(QCoro::Task<QList<MessageCacheRow>> reading, int index, std::vector<int>* order,
                     std::vector<ReadOutcome>* outcomes)
{
    ReadOutcome outcome;
    // A failed read is rethrown by co_await. Catching it here turns it into data, so it takes its
    // place in the order just as a page does.
    try {
        outcome.rows = co_await reading;
    } catch (const std::exception& e) {
        outcome.failure = QString::fromUtf8(e.what());
    }
    // The order list grows as reads resume, while outcomes is addressed by the position asked, so
    // outcomes must have its full size beforehand.
    order->push_back(index);
    (*outcomes)[size_t(index)] = std::move(outcome);
}

// Gives a failure the same task type as a page read, so recordRead can take either. The missing
// table makes the co_await throw and the exception passes to the awaiting coroutine; the co_return
// only serves the return type.
QCoro::Task<QList<MessageCacheRow>> failingRead(AppDatabase& db)
{
    co_await db.customSelect(QStringLiteral("SELECT * FROM no_such_table"));
    co_return {};
}

QCoro::Task<> insertThenNote(AppDatabase& db, QStringList* events)
{
    co_await db.insertMessage(CacheWriteMaps::message(chatMessage(100, kReadBase + 100'000)));
    events->append(QStringLiteral("resumed"));
}

QCoro::Task<> readThenNoteThread(AppDatabase& db, std::atomic<QThread*>* resumedIn, std::atomic<int>* rows)
{
    // The row count is stored before the thread pointer because the test polls the pointer from
    // another thread: once it is non-null, the count is final.
    const QList<MessageCacheRow> page = co_await db.messagesPage(kReadChat, 3);
    *rows = int(page.size());
    *resumedIn = QThread::currentThread();
}

} // namespace

class TestCacheReads : public QObject {
    Q_OBJECT

private slots:
    void readsResumeInTheOrderAsked();
    void writeNoticesComeBeforeTheWriterResumes();
    void readResumesInTheThreadThatAsked();
    void closedDatabaseAnswersQueuedReadsAndRefusesLaterOnes();
};

void TestCacheReads::readsResumeInTheOrderAsked()
{
    TestCache cache;
    fillChat(cache, 40);
    // Every read asked before this thread's next turn (the worker answers them one after
    // another while nothing here runs), one failing among them.
    const std::vector<std::pair<int, std::optional<MessagePageKey>>> pages = {
        {10, std::nullopt}, {1, std::nullopt}, {5, MessagePageKey{kReadBase + 20'000, 20}}, {0, std::nullopt},
        {50, std::nullopt}, {3, MessagePageKey{kReadBase + 2'000, 2}}, {7, MessagePageKey{kReadBase + 41'000, 41}}};
    const int failingAt = 3;
    std::vector<int> order;
    std::vector<ReadOutcome> outcomes(pages.size() + 1);
    std::vector<QCoro::Task<>> tasks;
    int index = 0;
    for (const auto& [limit, before] : pages) {
        // The failing read takes index 3 and moves the later pages up by one: pages[3], with limit
        // 0, is recorded as outcome 4. That is why outcomes has one slot more than pages.
        if (index == failingAt)
            tasks.push_back(recordRead(failingRead(*cache.db), index++, &order, &outcomes));
        tasks.push_back(recordRead(cache.db->messagesPage(kReadChat, limit, before), index++, &order, &outcomes));
    }
    std::promise<void> reached;
    // Queued behind the other reads, this one signals from the worker when its turn comes.
    // Blocking on the future keeps this thread's event loop still, so no earlier answer can resume
    // before the check that order is empty.
    auto last = cache.db->read([&reached](CacheOperations&) {
        reached.set_value();
        return 0;
    });
    reached.get_future().wait(); // the worker has answered them all; none has resumed yet
    QVERIFY(order.empty());
    awaitTask(std::move(last));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), outcomes.size(), 10000);

    std::vector<int> expected(outcomes.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = int(i);
    QCOMPARE(order, expected);

    // Each answer is the one a read of its own gives.
    index = 0;
    for (const auto& [limit, before] : pages) {
        if (index == failingAt) {
            QVERIFY(outcomes[size_t(index)].failure.contains(QStringLiteral("no_such_table")));
            QVERIFY(outcomes[size_t(index)].rows.isEmpty());
            ++index;
        }
        const ReadOutcome& got = outcomes[size_t(index++)];
        QVERIFY(got.failure.isEmpty());
        QCOMPARE(got.rows, awaitTask(cache.db->messagesPage(kReadChat, limit, before)));
    }
    // Fixed numbers guard against both reads being wrong in the same way. A page holds the newest
    // rows before its key, oldest first and without the key itself: five before id 20 are 15 to
    // 19, and three before id 2 leave only id 1.
    QCOMPARE(outcomes[0].rows.size(), 10);
    QCOMPARE(outcomes[0].rows.last().id, qint64(40));
    QCOMPARE(outcomes[0].rows.last().body, QStringLiteral("mensagem 40"));
    QCOMPARE(outcomes[1].rows.size(), 1);
    QCOMPARE(outcomes[2].rows.size(), 5);
    QCOMPARE(outcomes[2].rows.first().id, qint64(15));
    QCOMPARE(outcomes[4].rows.size(), 0);
    QCOMPARE(outcomes[5].rows.size(), 40);
    QCOMPARE(outcomes[6].rows.size(), 1);
    QCOMPARE(outcomes[6].rows.first().id, qint64(1));
    QCOMPARE(outcomes[7].rows.size(), 7);
}

void TestCacheReads::writeNoticesComeBeforeTheWriterResumes()
{
    TestCache cache;
    fillChat(cache, 2);
    QStringList events;
    // Connecting after the fill keeps its notices out of events. The exact list compared below
    // also fails if the single insert is announced twice.
    connect(cache.db->changes(), &CacheChangeHub::changed, this, [&events] { events.append(QStringLiteral("changed")); });
    awaitTask(insertThenNote(*cache.db, &events));
    QCOMPARE(events, QStringList({QStringLiteral("changed"), QStringLiteral("resumed")}));
}

void TestCacheReads::readResumesInTheThreadThatAsked()
{
    TestCache cache;
    fillChat(cache, 4);
    cache.db->close();

    QThread thread;
    thread.start();
    QObject anchor;
    // With anchor living in the other thread, a call invoked on it from here is queued to that
    // thread's event loop, which is where the coroutine then starts.
    anchor.moveToThread(&thread);
    std::unique_ptr<AppDatabase> db;
    std::atomic<QThread*> resumedIn{nullptr};
    std::atomic<int> rows{-1};
    std::optional<QCoro::Task<>> reading;
    QMetaObject::invokeMethod(&anchor, [&] {
        db = cache.open(); // used from the thread that made it
        reading.emplace(readThenNoteThread(*db, &resumedIn, &rows));
    });
    QTRY_VERIFY_WITH_TIMEOUT(resumedIn.load() != nullptr, 10000);
    QCOMPARE(resumedIn.load(), &thread);
    QCOMPARE(rows.load(), 3);
    // The task goes before the database its coroutine refers to, both in the thread that used
    // them. The blocking call keeps the captured locals in place until this is done, and only then
    // is the thread's loop stopped.
    QMetaObject::invokeMethod(&anchor, [&] {
        reading.reset();
        db.reset();
    }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

void TestCacheReads::closedDatabaseAnswersQueuedReadsAndRefusesLaterOnes()
{
    TestCache cache;
    fillChat(cache, 6);
    // Started but not awaited, so its answer is collected only after close() has returned. Four of
    // six messages are asked for, which gives ids 3 to 6.
    auto queued = cache.db->messagesPage(kReadChat, 4);
    cache.db->close(); // runs what was queued first
    const QList<MessageCacheRow> rows = awaitTask(std::move(queued));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.first().id, qint64(3));
    QCOMPARE(rows.last().id, qint64(6));

    const QString failure = failureOf([&] { awaitTask(cache.db->messagesPage(kReadChat, 4)); });
    QVERIFY2(failure.contains(QStringLiteral("closed")), qPrintable(failure));
    // Pages asked of a closed database keep failing, one after the other.
    QVERIFY(failureOf([&] { awaitTask(cache.db->messageById(1)); }).contains(QStringLiteral("closed")));
}

KOVA_TEST_GUILESS_MAIN(TestCacheReads)
#include "tst_cache_reads.moc"
