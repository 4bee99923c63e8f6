/*
 * Checks that a live cache query hands its owner the current result and then a fresh one when a
 * committed write alters it. The tests share one pattern: open a TestCache, take a watch from its
 * database, spy on the watch's signals, write through awaited tasks, then call cache.sync() before
 * counting. That sync is the step that lets deliveries arrive, so a count taken before it would
 * prove nothing. The later tests turn to lifetimes: a watch destroyed early or inside its own
 * handler, a database dropped by a coroutine, and one that is already closed.
 */
#include "data/local/app_database.h"
#include "data/local/cache_watch_link.h"
#include "data/local/stores/cache_write_maps.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// Builds a message row as a column map. Keys in extra replace the defaults, because
// QVariantMap::insert overwrites, so passing sender as bia turns the sender from ana into bia. The
// timestamp grows with the id, so a higher id is also a later message.
QVariantMap watchedMessage(qint64 id, qint64 conversation, QVariantMap extra = {})
{
    QVariantMap m{{"id", id}, {"conversation_id", conversation}, {"sender", "ana"}, {"msg_type", "text"},
                  {"timestamp", 1'700'000'000'000LL + id}, {"status", "delivered"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

} // namespace

class TestCacheWatch : public QObject {
    Q_OBJECT

private slots:
    void deliversOnlyChanges();
    void deliversOnTheOwnersThread();
    void burstOfWritesDeliversTheNewestResult();
    void eachWatchFollowsItsTables();
    void destroyedWatchReceivesNothing();
    void subscriberMayDestroyTheWatchWhileHandlingIt();
    void ownerMayDropTheDatabaseAfterAnAwait();
    void closedDatabaseReportsFailure();
};

void TestCacheWatch::deliversOnlyChanges()
{
    TestCache cache;
    auto watch = cache.db->watchMessagesByConversation(7);
    QSignalSpy changed(watch.get(), &CacheWatch::changed);
    QVERIFY(!watch->hasValue());
    cache.sync();
    QCOMPARE(changed.count(), 1); // the current result, empty
    QVERIFY(watch->hasValue());
    QCOMPARE(watch->value().size(), 0);

    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(watchedMessage(1, 7))));
    cache.sync();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(watch->value().size(), 1);

    // Writes that leave the result as it was deliver nothing.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(watchedMessage(1, 7)))); // the same row again
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(watchedMessage(2, 8)))); // another conversation
    awaitTask(cache.db->bumpMessageStatus(1, QStringLiteral("sent"))); // cannot lower
    awaitTask(cache.db->deleteMessage(99));
    awaitTask(cache.db->upsertConversation(CacheWriteMaps::conversation({{"id", 7}, {"title", "x"}}))); // another table
    // Message 3 belongs to the watched conversation, so a leak from the failed transaction would
    // show up as a third delivery. The exception travels through awaitTask to this thread, which
    // is why it is caught here.
    try {
        awaitTask(cache.db->transaction([](CacheOperations& ops) {
            ops.messages().insert(CacheWriteMaps::message(watchedMessage(3, 7)));
            throw std::runtime_error("rolled back");
        }));
    } catch (const std::runtime_error&) {
    }
    cache.sync();
    QCOMPARE(changed.count(), 2);

    // One changed column in a listed row is enough to make the result differ, though the list is
    // still one row long.
    awaitTask(cache.db->markAudioPlayedLocal(1));
    cache.sync();
    QCOMPARE(changed.count(), 3);
    QCOMPARE(watch->value().first().audioPlayed, true);

    awaitTask(cache.db->bumpMessageStatus(1, QStringLiteral("read")));
    cache.sync();
    QCOMPARE(changed.count(), 4);
    QCOMPARE(watch->value().first().status, QStringLiteral("read"));
}

void TestCacheWatch::deliversOnTheOwnersThread()
{
    TestCache cache;
    auto watch = cache.db->watchConversations();
    QList<QThread*> threads;
    connect(watch.get(), &CacheWatch::changed, this, [&] { threads << QThread::currentThread(); });
    cache.sync(); // the first result arrives before the write, or the two would coalesce
    awaitTask(cache.db->upsertConversation(CacheWriteMaps::conversation({{"id", 1}, {"title", "a"}})));
    cache.sync();
    QCOMPARE(threads.size(), 2);
    QCOMPARE(threads.first(), QThread::currentThread());
    QCOMPARE(threads.last(), QThread::currentThread());
}

void TestCacheWatch::burstOfWritesDeliversTheNewestResult()
{
    TestCache cache;
    auto watch = cache.db->watchMessagesByConversation(7);
    QSignalSpy changed(watch.get(), &CacheWatch::changed);
    cache.sync();
    std::vector<QCoro::Task<>> writes;
    // QCoro tasks start when they are called, so the 200 inserts are under way before the first is
    // awaited. Awaiting inside this loop would space the writes out and leave little to coalesce.
    for (int i = 1; i <= 200; ++i)
        writes.push_back(cache.db->insertMessage(CacheWriteMaps::message(watchedMessage(i, 7))));
    for (auto& w : writes)
        awaitTask(std::move(w));
    cache.sync();
    QCOMPARE(watch->value().size(), 200);
    // Far fewer results than writes: a burst is coalesced.
    QVERIFY2(changed.count() < 100, qPrintable(QString::number(changed.count())));
}

void TestCacheWatch::eachWatchFollowsItsTables()
{
    TestCache cache;
    auto contacts = cache.db->watchContacts();
    auto conversations = cache.db->watchConversations();
    // A watch built by hand from a table and a reader: the table decides which writes concern it,
    // the reader what it returns.
    auto mentions = cache.db->watch<QList<MessageCacheRow>>(CacheTable::MessagesCache,
        [](CacheOperations& ops) { return ops.messages().unreadMentionCandidates(QStringLiteral("ana")); });
    QSignalSpy contactsChanged(contacts.get(), &CacheWatch::changed);
    QSignalSpy conversationsChanged(conversations.get(), &CacheWatch::changed);
    QSignalSpy mentionsChanged(mentions.get(), &CacheWatch::changed);
    // Lets the three watches deliver their first, empty results, so the counts below start from 1.
    cache.sync();

    awaitTask(cache.db->upsertContacts(
        CacheWriteMaps::contacts({{{"id", 1}, {"owner_name", "eu"}, {"contact_name", "bia"}}})));
    cache.sync();
    QCOMPARE(contactsChanged.count(), 2);
    QCOMPARE(conversationsChanged.count(), 1);
    QCOMPARE(mentionsChanged.count(), 1);

    // Two tables are written before one sync: the message and the conversation each move their own
    // watch from 1 to 2, while contacts stays at 2. The body names ana and comes from bia, which
    // makes it the single mention candidate.
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(watchedMessage(1, 7, {{"sender", "bia"}, {"message", "@ana olha"}}))));
    awaitTask(cache.db->upsertConversation(CacheWriteMaps::conversation({{"id", 7}, {"title", "x"}})));
    cache.sync();
    QCOMPARE(contactsChanged.count(), 2);
    QCOMPARE(conversationsChanged.count(), 2);
    QCOMPARE(mentionsChanged.count(), 2);
    QCOMPARE(mentions->value().size(), 1);

    awaitTask(cache.db->clearOfflineData());
    cache.sync();
    QCOMPARE(contactsChanged.count(), 3);
    QCOMPARE(conversationsChanged.count(), 3);
    QCOMPARE(mentionsChanged.count(), 3);
    QVERIFY(contacts->value().isEmpty() && conversations->value().isEmpty() && mentions->value().isEmpty());
}

void TestCacheWatch::destroyedWatchReceivesNothing()
{
    TestCache cache;
    auto watch = cache.db->watchMessagesByConversation(7);
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(watchedMessage(1, 7))));
    watch.reset(); // a delivery may still be queued for it
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(watchedMessage(2, 7))));
    cache.sync();
    // Nothing is compared here: the test passes if running what is still queued does not touch the
    // destroyed watch.
    QCoreApplication::processEvents();
}

void TestCacheWatch::subscriberMayDestroyTheWatchWhileHandlingIt()
{
    TestCache cache;
    auto watch = cache.db->watchConversations();
    int results = 0;
    connect(watch.get(), &CacheWatch::changed, this, [&] {
        ++results;
        // Destroys the sender in the middle of its own signal. The later write then finds no
        // watch, so results stays at 1.
        watch.reset();
    });
    cache.sync();
    awaitTask(cache.db->upsertConversation(CacheWriteMaps::conversation({{"id", 1}, {"title", "a"}})));
    cache.sync();
    QCOMPARE(results, 1);
    QVERIFY(!watch);
}

void TestCacheWatch::ownerMayDropTheDatabaseAfterAnAwait()
{
    // The background work opens its own instance, uses it and lets it go inside a coroutine.
    TestCache cache;
    // The database is a by-value parameter, so the coroutine frame owns it across both awaits. The
    // number is held in a local before the reset, and the coroutine then has to finish without its
    // database.
    auto work = [](std::unique_ptr<AppDatabase> db) -> QCoro::Task<std::optional<qint64>> {
        co_await db->setGlobalWsSeq(9);
        auto seq = co_await db->getGlobalWsSeq();
        db.reset();
        co_return seq;
    };
    QCOMPARE(awaitTask(work(cache.open())), std::optional<qint64>(9));
}

void TestCacheWatch::closedDatabaseReportsFailure()
{
    TestCache cache;
    cache.db->close();
    auto watch = cache.db->watchConversations();
    QSignalSpy failed(watch.get(), &CacheWatch::failed);
    // The spy is attached after the watch was opened, so the failure must come later, through the
    // event loop that wait() runs.
    QVERIFY(failed.wait());
    QVERIFY(failed.first().first().toString().contains(QStringLiteral("closed")));
    QVERIFY(!watch->hasValue());
}

KOVA_TEST_GUILESS_MAIN(TestCacheWatch)
#include "tst_cache_watch.moc"
