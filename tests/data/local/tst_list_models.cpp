/*
 * Checks the path from a cache write to a list on screen: the change hub gathers committed writes
 * into per-table sets of inserted, updated and deleted ids, and the timeline model turns those
 * into row signals. Most tests fill a TestCache, wrap a model in Watched, wait with settle() and
 * then compare both the rows and the signals that brought them. Settling matters because models
 * read asynchronously, so an earlier look would see a half-applied state. Expected ids run newest
 * first for the timeline, but oldest first for the cache's own pages and the messages watch.
 */
#include "data/local/app_database.h"
#include "data/local/cache_change_hub.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/messages_feed.h"
#include "screens/chat/timeline_model.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Times in the tests are offsets in milliseconds from this base, so kBase + 3500 falls between the
// messages at 3 and 4 seconds.
constexpr qint64 kBase = 1'700'000'000'000LL;
constexpr qint64 kChat = 7;
constexpr qint64 kOtherChat = 8;

// Writing the same id again with another timestamp or body is how the tests move or edit a
// message, so the id, not the content, is its identity.
QVariantMap listedMessage(qint64 id, qint64 conversation, qint64 timestamp, const QString& body = QStringLiteral("oi"))
{
    return {{"id", id},           {"conversation_id", conversation}, {"sender", "ana"},       {"msg_type", "text"},
            {"timestamp", timestamp}, {"status", "delivered"},       {"message", body}};
}

// Without a last message time the key is left out of the map altogether, rather than stored as
// zero, which would be a valid time.
QVariantMap listedConversation(qint64 id, std::optional<qint64> lastMsgTs, const QString& title = QStringLiteral("c"))
{
    QVariantMap m{{"id", id}, {"type", "group"}, {"title", title}};
    if (lastMsgTs)
        m.insert(QStringLiteral("last_msg_ts"), *lastMsgTs);
    return m;
}

/// A model fed from the cache, with spies on the signals that tell how it changed and,
/// unless asked not to, under the item-model tester. (The tester asks for every page at
/// once through fetchMore, so the tests of the window itself run without it.)
template <typename Model>
struct Watched {
    explicit Watched(TestCache& cache, std::unique_ptr<Model> m = std::make_unique<Model>(), bool tested = true)
        : model(std::move(m))
        , resets(model.get(), &QAbstractItemModel::modelReset)
        , inserts(model.get(), &QAbstractItemModel::rowsInserted)
        , removes(model.get(), &QAbstractItemModel::rowsRemoved)
        , moves(model.get(), &QAbstractItemModel::rowsMoved)
        , updates(model.get(), &QAbstractItemModel::dataChanged)
    {
        // The tester attaches before the database is set, so it also checks the signals of the
        // first load.
        if (tested)
            tester.emplace(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The cache outlives the model: a share that does not own it.
        model->setDatabase(std::shared_ptr<AppDatabase>(cache.db.get(), [](AppDatabase*) {}));
        clearSpies(); // the start is a reset
    }
    void clearSpies()
    {
        resets.clear();
        inserts.clear();
        removes.clear();
        moves.clear();
        updates.clear();
    }

    // Declared first because members are built in this order and destroyed in reverse: the spies
    // and the tester need a live model when they connect, and they go away before it does.
    std::unique_ptr<Model> model;
    QSignalSpy resets, inserts, removes, moves, updates;
    std::optional<QAbstractItemModelTester> tester;
};

/// Every write so far reached the models and every read they asked for was applied.
bool settle(TestCache& cache, std::initializer_list<const CachedListModelBase*> models)
{
    // The sync has to come first. It lets change reports reach the models, which may then start
    // reads; checking pendingReads() before that could find zero while a write is still on its
    // way. The wait that follows keeps the event loop running so read results can be applied, and
    // gives false if they are not in time.
    cache.sync();
    return QTest::qWaitFor([&] {
        for (const CachedListModelBase* m : models)
            if (m->pendingReads() > 0)
                return false;
        return true;
    });
}

// Settles the timeline, then fetches its older pages one after another until none is left.
bool fetchEveryPage(TestCache& cache, TimelineModel& tl)
{
    // canFetchMore() is false while a page is being read, so the loop below would end at once if
    // the first page were still loading.
    if (!settle(cache, {&tl}))
        return false;
    while (tl.canFetchMore(QModelIndex())) {
        tl.fetchMore(QModelIndex());
        if (!settle(cache, {&tl}))
            return false;
    }
    return true;
}

// Reads the ids through data() as a view would, from row 0 down, so the result also shows the
// order of the rows.
QList<qint64> timelineIds(const TimelineModel& model)
{
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row).data(TimelineModel::IdRole).toLongLong());
    return ids;
}

} // namespace

class TestListModels : public QObject {
    Q_OBJECT

private slots:
    // The change hub
    void hubReportsRowsOnceATurn();
    void hubDropsRolledBackWrites();
    void hubReportsAnEmptiedTableAsReset();
    void hubReportsAJobBeforeItsCallerResumes();

    // The timeline
    void timelineReadsNewestPageThenOlderByKey();
    void timelinePagesKeepEveryMessageWhole();
    void timelinePagesHoldEveryKindOfText_data();
    void timelinePagesHoldEveryKindOfText();
    void timelineAppliesWritesRowByRow_data();
    void timelineAppliesWritesRowByRow();
    void timelineLeavesRowsPastItsWindowToLaterPages();
    void timelineTellsWhereDaysAndRunsStart();
    void timelineRereadsItemsDroppedFromItsCache();
    void timelineFollowsTheConversation();
    void timelineGivesTheBotButtonsPayload();
    void messagesWatchDeliversOnlyChangedLists();

    // Sign-out and the next sign-in
    void sessionChangeEmptiesEveryModel();
};

// ---------------------------------------------------------------------------------------
// The change hub

void TestListModels::hubReportsRowsOnceATurn()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(1, kChat, kBase + 1))));
    cache.sync();
    // The spies are attached after row 1 has been written and synced, so the counts below cover
    // the burst alone.
    QSignalSpy tables(cache.db->changes(), &CacheChangeHub::tableChanged);
    QSignalSpy turns(cache.db->changes(), &CacheChangeHub::changed);

    // A burst of separate jobs, all done before this thread's next turn: insert, update of
    // the new row, update, insert and delete, another table.
    std::promise<void> done;
    // The tasks start here without being awaited. Awaiting them one by one would let the event
    // loop turn between jobs and split the burst into several reports.
    auto a = cache.db->insertMessage(CacheWriteMaps::message(listedMessage(2, kChat, kBase + 2)));
    auto b = cache.db->markAudioPlayedLocal(2);
    auto c = cache.db->setMessageStatus(1, QStringLiteral("read"));
    auto d = cache.db->insertMessage(CacheWriteMaps::message(listedMessage(3, kChat, kBase + 3)));
    auto e = cache.db->deleteMessage(3);
    auto f = cache.db->upsertConversation(CacheWriteMaps::conversation(listedConversation(kChat, kBase)));
    // Queued last, this read marks the end of the burst: its promise is set once the writes ahead
    // of it have run.
    auto g = cache.db->read([promise = &done](CacheOperations&) {
        promise->set_value();
        return 0;
    });
    done.get_future().wait(); // no event loop runs meanwhile
    for (auto* task : {&a, &b, &c, &d, &e, &f})
        awaitTask(std::move(*task));
    awaitTask(std::move(g));

    // Six writes give one turn with one signal per table touched. Conversations is reported before
    // messages although it was written last, so the order of the signals does not tell the order
    // of the writes.
    QCOMPARE(turns.count(), 1);
    QCOMPARE(tables.count(), 2);
    QCOMPARE(tables.at(0).at(0).value<CacheTable>(), CacheTable::ConversationsCache);
    QCOMPARE(tables.at(1).at(0).value<CacheTable>(), CacheTable::MessagesCache);
    const auto messages = tables.at(1).at(1).value<CacheTableChanges>();
    // Steps on one row fold into a single entry. Row 2 was inserted and then updated, and counts
    // as inserted; row 3 was inserted and then deleted, and is still named as deleted; row 1
    // existed before, so it is updated.
    QCOMPARE(messages.inserted, QList<qint64>{2});
    QCOMPARE(messages.updated, QList<qint64>{1});
    QCOMPARE(messages.deleted, QList<qint64>{3});
    QVERIFY(!messages.reset);
}

void TestListModels::hubDropsRolledBackWrites()
{
    TestCache cache;
    QSignalSpy tables(cache.db->changes(), &CacheChangeHub::tableChanged);
    try {
        awaitTask(cache.db->transaction([](CacheOperations& ops) {
            ops.messages().insert(CacheWriteMaps::message(listedMessage(1, kChat, kBase + 1)));
            throw std::runtime_error("rolled back");
        }));
        // Reached only if the exception got lost on its way through awaitTask.
        QFAIL("the transaction should fail");
    } catch (const std::runtime_error&) {
    }
    // A savepoint that rolls back inside a transaction that commits.
    awaitTask(cache.db->transaction([](CacheOperations& ops) {
        ops.messages().insert(CacheWriteMaps::message(listedMessage(2, kChat, kBase + 2)));
        try {
            // The inner exception is caught within the outer job, so just the savepoint is undone:
            // row 3 disappears, row 2 is committed.
            ops.inTransaction([](CacheOperations& inner) {
                inner.messages().insert(CacheWriteMaps::message(listedMessage(3, kChat, kBase + 3)));
                throw std::runtime_error("savepoint rolled back");
            });
        } catch (const std::runtime_error&) {
        }
    }));
    cache.sync();
    // Two transactions ran but one signal is expected: the first rolled back whole and reports
    // nothing, and the second must name row 2 without row 3.
    QCOMPARE(tables.count(), 1);
    QCOMPARE(tables.at(0).at(1).value<CacheTableChanges>().inserted, QList<qint64>{2});
}

void TestListModels::hubReportsAnEmptiedTableAsReset()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(1, kChat, kBase + 1))));
    cache.sync();
    QSignalSpy tables(cache.db->changes(), &CacheChangeHub::tableChanged);
    // A raw statement says nothing by itself about what it touches, so the caller passes the table
    // along with it.
    awaitTask(cache.db->customStatement(QStringLiteral("DELETE FROM messages_cache"), {}, CacheTable::MessagesCache));
    cache.sync();
    // SQLite empties the table without naming its rows: a reader must learn of it anyway.
    QCOMPARE(tables.count(), 1);
    const auto changes = tables.at(0).at(1).value<CacheTableChanges>();
    // Either answer tells a reader to drop row 1: a reset of the whole table, or the id listed as
    // deleted. The test does not tie the hub to one of them.
    QVERIFY(changes.reset || changes.deleted == QList<qint64>{1});
}

void TestListModels::hubReportsAJobBeforeItsCallerResumes()
{
    TestCache cache;
    QSignalSpy tables(cache.db->changes(), &CacheChangeHub::tableChanged);
    // Looks through the signals recorded so far for an insert of this id. It does not wait, so it
    // answers for the very moment it is called.
    auto reported = [&](qint64 id) {
        for (const QList<QVariant>& signal : tables)
            if (signal.at(1).value<CacheTableChanges>().inserted.contains(id))
                return true;
        return false;
    };
    // What the caller sees the moment it resumes, before its thread turns again. Writes
    // that leave together may find a delivery already queued by the one before.
    auto write = [&](qint64 id) -> QCoro::Task<bool> {
        // The check sits inside the coroutine, straight after the await. Doing it after awaitTask
        // in the test body would be weaker, since the event loop could have delivered the report
        // in between.
        auto inserting = cache.db->insertMessage(CacheWriteMaps::message(listedMessage(id, kChat, kBase + id)));
        co_await inserting;
        co_return reported(id);
    };
    QVERIFY(awaitTask(write(1)));
    std::vector<QCoro::Task<bool>> burst;
    // Starts five writes together, so some may complete while a report for an earlier one is still
    // queued. Each must find its own id reported when it resumes, whichever delivery carried it.
    for (qint64 id = 2; id <= 6; ++id)
        burst.push_back(write(id));
    for (QCoro::Task<bool>& task : burst)
        QVERIFY(awaitTask(std::move(task)));
}

// ---------------------------------------------------------------------------------------
// The timeline

void TestListModels::timelineReadsNewestPageThenOlderByKey()
{
    TestCache cache;
    // Equal timestamps too: the order falls back on the id.
    awaitTask(cache.db->transaction([](CacheOperations& ops) {
        // Integer division pairs the ids: 2 and 3 share kBase + 1000, 4 and 5 share kBase + 2000,
        // and so on up to 24 and 25. Within a pair the higher id counts as newer, which makes the
        // expected order a plain 25 down to 1.
        for (qint64 id = 1; id <= 25; ++id)
            ops.messages().insert(CacheWriteMaps::message(listedMessage(id, kChat, kBase + (id / 2) * 1000)));
        // Newer than the rest but in another conversation, so it would show up at row 0 if the
        // page were not limited to kChat.
        ops.messages().insert(CacheWriteMaps::message(listedMessage(100, kOtherChat, kBase + 99'000)));
    }));
    auto model = std::make_unique<TimelineModel>();
    // Set before the model gets its database, so the first read already uses this size and
    // conversation.
    model->setPageSize(10);
    model->setConversationId(kChat);
    Watched<TimelineModel> w(cache, std::move(model), false);
    TimelineModel& m = *w.model;
    // Holds because the first read was started by setDatabase and its result is applied only once
    // the event loop runs, in settle().
    QVERIFY(m.isLoading());
    QVERIFY(settle(cache, {&m}));
    QVERIFY(!m.isLoading());

    QList<qint64> expected;
    for (qint64 id = 25; id >= 1; --id)
        expected.append(id);
    QCOMPARE(timelineIds(m), expected.mid(0, 10));
    QVERIFY(m.canFetchMore(QModelIndex()));
    m.loadOlder();
    QVERIFY(!m.canFetchMore(QModelIndex())); // one page at a time
    QVERIFY(settle(cache, {&m}));
    QCOMPARE(timelineIds(m), expected.mid(0, 20));
    m.fetchMore(QModelIndex());
    QVERIFY(settle(cache, {&m}));
    QCOMPARE(timelineIds(m), expected);
    // The 25 rows come as 10, 10 and 5. One signal per page means a view lays out a page in one
    // step, not row by row.
    QCOMPARE(w.inserts.count(), 3); // one insert per page
    QVERIFY(m.isComplete());
    QVERIFY(!m.canFetchMore(QModelIndex()));
    QCOMPARE(m.index(0).data(TimelineModel::BodyRole).toString(), QStringLiteral("oi"));
    QCOMPARE(m.messageAt(0)->id, std::optional<qint64>(25));
    QCOMPARE(w.resets.count(), 0); // the first page and the later ones are inserts
}

void TestListModels::timelinePagesKeepEveryMessageWhole()
{
    // The rows of a page move into the timeline's messages, and the next page runs the same
    // statement again: every message shown must stay what a read of its own row gives.
    // Texts long and short, repeated and not, accented, optional columns set and not.
    TestCache cache;
    const QStringList senders{QStringLiteral("ana"), QStringLiteral("bruno"), QStringLiteral("çaíque")};
    for (qint64 id = 1; id <= 13; ++id) {
        QVariantMap m = listedMessage(id, kChat, kBase + id * 60'000,
                                      id % 3 == 0 ? QStringLiteral("oi")
                                                  : QStringLiteral("Mensagem número %1: combinado, nos vemos amanhã às dez").arg(id));
        // The remainder picks both sender and text: ids 3, 6, 9 and 12 come from the first sender
        // and share the short text, while the others have a long text of their own. Even ids also
        // fill the optional columns, so rows with and without them alternate inside a page.
        m.insert(QStringLiteral("sender"), senders[int(id % 3)]);
        m.insert(QStringLiteral("client_nonce"), QStringLiteral("nonce-%1").arg(id));
        if (id % 2 == 0) {
            m.insert(QStringLiteral("caption"), QStringLiteral("legenda %1 ✓").arg(id));
            m.insert(QStringLiteral("file_name"), QStringLiteral("foto-%1.jpg").arg(id));
            m.insert(QStringLiteral("reply_to_id"), id - 1);
        }
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(m)));
    }
    auto model = std::make_unique<TimelineModel>();
    // Thirteen rows in pages of 5, 5 and 3, so the statement is run again after earlier rows have
    // been handed over.
    model->setPageSize(5);
    model->setConversationId(kChat);
    Watched<TimelineModel> w(cache, std::move(model), false);
    TimelineModel& tl = *w.model;
    QVERIFY(fetchEveryPage(cache, tl));
    QCOMPARE(tl.rowCount(), 13);
    for (int row = 0; row < tl.rowCount(); ++row) {
        // Rows run from the newest, so row 0 is id 13 and row 12 is id 1.
        const qint64 id = 13 - row;
        // A separate read of one row by its id, independent of the paging, serves as the reference
        // for what the timeline shows.
        const std::optional<MessageCacheRow> stored = awaitTask(cache.db->messageById(id));
        QVERIFY(stored);
        const std::optional<Message> shown = tl.messageAt(row);
        QVERIFY(shown);
        // Compares the whole message first. The fields checked afterwards are set against the
        // values written, which would catch a mistake shared by both ways of reading.
        QCOMPARE(*shown, MessageCacheMap::_rowToDomain(*stored));
        QCOMPARE(shown->sender, senders[int(id % 3)]);
        QCOMPARE(shown->clientNonce, QStringLiteral("nonce-%1").arg(id));
        QCOMPARE(shown->body.startsWith(QStringLiteral("Mensagem número %1:").arg(id)), id % 3 != 0);
        QCOMPARE(shown->caption, id % 2 == 0 ? std::optional<QString>(QStringLiteral("legenda %1 ✓").arg(id)) : std::nullopt);
        QCOMPARE(shown->timestamp.toMSecsSinceEpoch(), kBase + id * 60'000);
    }
}

void TestListModels::timelinePagesHoldEveryKindOfText_data()
{
    QTest::addColumn<QVariant>("body");
    QTest::addColumn<QVariant>("caption");
    // A null variant stands for a column without a value, which is a different case from the empty
    // string in the second row of data.
    const QVariant null = QVariant::fromValue(nullptr);
    QString large;
    // Appends whole sentences until the text holds at least 100,000 UTF-16 units, so the final
    // length goes somewhat past that.
    while (large.size() < 100'000)
        large += QStringLiteral("Parágrafo longo, com acentuação e emoji 🎉, repetido até passar de cem mil. ");
    QTest::newRow("null body and caption") << null << null;
    QTest::newRow("empty body and caption") << QVariant(QString()) << QVariant(QStringLiteral(""));
    QTest::newRow("large body") << QVariant(large) << null;
    QTest::newRow("non-ASCII") << QVariant(QStringLiteral("Ação às 10h — 日本語 ✓ 🎉")) << QVariant(QStringLiteral("çãõ"));
    QTest::newRow("ASCII") << QVariant(QStringLiteral("ok")) << QVariant(QStringLiteral("a caption"));
}

void TestListModels::timelinePagesHoldEveryKindOfText()
{
    // Every page, the timeline's and the cache's own, read by key after the first, must hold
    // exactly what a read of each row gives, whatever the texts are (null, empty, long,
    // accented and beyond the Basic Multilingual Plane).
    QFETCH(QVariant, body);
    QFETCH(QVariant, caption);
    TestCache cache;
    constexpr qint64 kCount = 9;
    for (qint64 id = 1; id <= kCount; ++id) {
        QVariantMap m = listedMessage(id, kChat, kBase + id * 60'000);
        m.insert(QStringLiteral("message"), body);
        m.insert(QStringLiteral("caption"), caption);
        // Odd ids get a nonce and even ids a null, so neighbouring rows differ in this column
        // whatever the data row holds.
        m.insert(QStringLiteral("client_nonce"), id % 2 ? QVariant(QStringLiteral("nonce-%1").arg(id)) : QVariant::fromValue(nullptr));
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(m)));
    }
    auto model = std::make_unique<TimelineModel>();
    // Nine messages in pages of two take five reads, the last with a single row, so most rows come
    // from pages read by key.
    model->setPageSize(2);
    model->setConversationId(kChat);
    Watched<TimelineModel> w(cache, std::move(model), false);
    TimelineModel& tl = *w.model;
    QVERIFY(fetchEveryPage(cache, tl));
    QCOMPARE(tl.rowCount(), int(kCount));
    for (int row = 0; row < tl.rowCount(); ++row) {
        const qint64 id = kCount - row;
        const std::optional<MessageCacheRow> stored = awaitTask(cache.db->messageById(id));
        QVERIFY(stored);
        const std::optional<Message> shown = tl.messageAt(row);
        QVERIFY(shown);
        QCOMPARE(*shown, MessageCacheMap::_rowToDomain(*stored));
        QCOMPARE(shown->id, std::optional<qint64>(id));
        // The two columns treat null differently: a null body is shown as an empty string, but a
        // null caption as no caption at all. An empty caption remains a caption that is set.
        QCOMPARE(shown->body, body.isNull() ? QString() : body.toString());
        QCOMPARE(shown->caption, caption.isNull() ? std::nullopt : std::optional<QString>(caption.toString()));
        QCOMPARE(shown->clientNonce, id % 2 ? QStringLiteral("nonce-%1").arg(id) : QString());
        QCOMPARE(shown->timestamp.toMSecsSinceEpoch(), kBase + id * 60'000);
        QCOMPARE(tl.index(row).data(TimelineModel::IdRole).toLongLong(), id);
    }
    // The cache's own pages hold their rows oldest first.
    std::optional<MessagePageKey> before;
    // Steps through the pages from the newest: newest is 9, 6 and 3, for ids 7 to 9, 4 to 6 and 1
    // to 3. The first call has no key and so starts at the end of the conversation.
    for (qint64 newest = kCount; newest > 0; newest -= 3) {
        const QList<MessageCacheRow> page = awaitTask(cache.db->messagesPage(kChat, 3, before));
        QCOMPARE(page.size(), 3);
        for (int i = 0; i < page.size(); ++i) {
            // With newest at 9, positions 0, 1 and 2 hold ids 7, 8 and 9.
            const qint64 id = newest - 2 + i;
            QCOMPARE(page[i].id, id);
            QCOMPARE(std::optional<MessageCacheRow>(page[i]), awaitTask(cache.db->messageById(id)));
        }
        // Rows are oldest first, so the first one is the edge of what has been read. Taking the
        // last one instead would make the next page overlap this one. The id goes with the
        // timestamp to settle ties.
        before = MessagePageKey{page.first().timestamp, page.first().id};
    }
}

void TestListModels::timelineAppliesWritesRowByRow_data()
{
    // The conversation holds ids 1..5 at kBase + id seconds; row 0 is id 5.
    QTest::addColumn<QVariantMap>("write");
    // When true, the write map supplies just the id to delete; otherwise the whole map is stored
    // as a message.
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<int>("inserts");
    QTest::addColumn<int>("moves");
    QTest::addColumn<int>("removes");

    QTest::newRow("new newest message") << listedMessage(6, kChat, kBase + 6000) << false << QList<qint64>{6, 5, 4, 3, 2, 1} << 1
                                        << 0 << 0;
    // At 3.5 seconds id 9 belongs between 4 and 3, although its id is the highest: position
    // follows the time first.
    QTest::newRow("new message in the middle") << listedMessage(9, kChat, kBase + 3500) << false
                                               << QList<qint64>{5, 4, 9, 3, 2, 1} << 1 << 0 << 0;
    QTest::newRow("edited body stays in place") << listedMessage(3, kChat, kBase + 3000, QStringLiteral("novo")) << false
                                                << QList<qint64>{5, 4, 3, 2, 1} << 0 << 0 << 0;
    // From 2 seconds to 9 seconds, id 2 overtakes 5, 4 and 3. A move is expected, not a remove and
    // an insert, so a view can keep its selection and scroll state for the row.
    QTest::newRow("new time moves the row") << listedMessage(2, kChat, kBase + 9000) << false << QList<qint64>{2, 5, 4, 3, 1}
                                            << 0 << 1 << 0;
    QTest::newRow("deleted message") << QVariantMap{{"id", 4}} << true << QList<qint64>{5, 3, 2, 1} << 0 << 0 << 1;
    // Newer than the five shown messages, so the conversation is the one thing that keeps it out.
    QTest::newRow("other conversation") << listedMessage(50, kOtherChat, kBase + 9000) << false
                                        << QList<qint64>{5, 4, 3, 2, 1} << 0 << 0 << 0;
}

void TestListModels::timelineAppliesWritesRowByRow()
{
    QFETCH(QVariantMap, write);
    QFETCH(bool, remove);
    QFETCH(QList<qint64>, ids);
    QFETCH(int, inserts);
    QFETCH(int, moves);
    QFETCH(int, removes);

    TestCache cache;
    for (qint64 id = 1; id <= 5; ++id)
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(id, kChat, kBase + id * 1000))));
    auto model = std::make_unique<TimelineModel>();
    model->setConversationId(kChat);
    Watched<TimelineModel> w(cache, std::move(model));
    QVERIFY(settle(cache, {w.model.get()}));
    // The first page came in as an insert, which would otherwise be added to the counts checked
    // below.
    w.clearSpies();

    const qint64 id = write.value(QStringLiteral("id")).toLongLong();
    if (remove)
        awaitTask(cache.db->deleteMessage(id));
    else
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(write)));
    QVERIFY(settle(cache, {w.model.get()}));

    QCOMPARE(timelineIds(*w.model), ids);
    QCOMPARE(w.resets.count(), 0);
    QCOMPARE(w.inserts.count(), inserts);
    QCOMPARE(w.moves.count(), moves);
    QCOMPARE(w.removes.count(), removes);
    // Negative when the id is not shown, as after the delete or for the other conversation; there
    // is no content to check then.
    const int row = w.model->rowOf(id);
    if (row >= 0) {
        // Rows beside a change also announce their neighbour roles (day and sender run);
        // only changes of the row's own content count here.
        int contentUpdates = 0;
        // The role list is compared in this exact order. An update that also names another role,
        // or names none, counts as content.
        for (const QList<QVariant>& update : std::as_const(w.updates))
            if (update.value(2).value<QList<int>>() != QList<int>{TimelineModel::StartsRunRole, TimelineModel::StartsDayRole})
                ++contentUpdates;
        // An edit or a move announces its content once. An inserted row expects no update, since
        // the insert already makes a view read it.
        QCOMPARE(contentUpdates, inserts == 0 ? 1 : 0);
        QCOMPARE(w.model->index(row).data(TimelineModel::BodyRole), write.value(QStringLiteral("message")));
    }
}

void TestListModels::timelineTellsWhereDaysAndRunsStart()
{
    constexpr qint64 hour = 3'600'000;
    // Nine in the morning, local time, is far enough from midnight that adding one hour stays on
    // the same day and adding 24 lands on the next, even where clocks change by an hour.
    const qint64 dayStart = QDateTime(QDate(2026, 3, 10), QTime(9, 0)).toMSecsSinceEpoch();
    TestCache cache;
    QVariantMap fromBia = listedMessage(3, kChat, dayStart + 24 * hour);
    fromBia.insert(QStringLiteral("sender"), QStringLiteral("bia"));
    for (const QVariantMap& m : {listedMessage(1, kChat, dayStart), listedMessage(2, kChat, dayStart + hour), fromBia})
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(m)));
    auto model = std::make_unique<TimelineModel>();
    model->setConversationId(kChat);
    Watched<TimelineModel> w(cache, std::move(model));
    QVERIFY(settle(cache, {w.model.get()}));
    const auto flags = [&](int role) {
        QList<bool> out;
        for (int row = 0; row < w.model->rowCount(); ++row)
            out << w.model->index(row).data(role).toBool();
        return out;
    };
    // Rows from the newest: 3 (bia, next day), 2 and 1 (ana, the same day).
    QCOMPARE(flags(TimelineModel::StartsDayRole), (QList<bool>{true, false, true}));
    QCOMPARE(flags(TimelineModel::StartsRunRole), (QList<bool>{true, false, true}));

    // A message of bia's between 1 and 2: the row above it starts a run now, and says so.
    w.clearSpies();
    // Half past nine puts id 4 between id 1 at nine and id 2 at ten.
    QVariantMap between = listedMessage(4, kChat, dayStart + hour / 2);
    between.insert(QStringLiteral("sender"), QStringLiteral("bia"));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(between)));
    QVERIFY(settle(cache, {w.model.get()}));
    QCOMPARE(timelineIds(*w.model), (QList<qint64>{3, 2, 4, 1}));
    // Senders now alternate bia, ana, bia, ana, so each row starts a run. The days are as before:
    // id 4 shares its day with id 1, so only ids 3 and 1 start one.
    QCOMPARE(flags(TimelineModel::StartsRunRole), (QList<bool>{true, true, true, true}));
    QCOMPARE(flags(TimelineModel::StartsDayRole), (QList<bool>{true, false, false, true}));
    bool announced = false;
    // Row 1 is id 2, the neighbour just above the new message. Its own data did not change, so
    // without this signal a view would keep drawing it as part of the old run.
    for (const QList<QVariant>& update : std::as_const(w.updates))
        announced = announced || update.value(0).toModelIndex().row() == 1;
    QVERIFY(announced);
}

void TestListModels::timelineLeavesRowsPastItsWindowToLaterPages()
{
    TestCache cache;
    for (qint64 id = 1; id <= 6; ++id)
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(id, kChat, kBase + id * 1000))));
    auto model = std::make_unique<TimelineModel>();
    model->setPageSize(3);
    model->setConversationId(kChat);
    Watched<TimelineModel> w(cache, std::move(model), false);
    QVERIFY(settle(cache, {w.model.get()}));
    QCOMPARE(timelineIds(*w.model), (QList<qint64>{6, 5, 4}));

    // Older than the window: nothing now; a shown row moving past the end leaves.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(10, kChat, kBase + 500))));
    // Message 5 moves from 5 seconds to 2.5, below the last shown row, id 4. The model cannot
    // place it there without knowing what lies between, so the row leaves until its page is read.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(5, kChat, kBase + 2500))));
    QVERIFY(settle(cache, {w.model.get()}));
    QCOMPARE(timelineIds(*w.model), (QList<qint64>{6, 4}));

    w.model->fetchMore(QModelIndex());
    QVERIFY(settle(cache, {w.model.get()}));
    // The next page goes on from id 4 by key: id 3 at 3 seconds, id 5 at 2.5 and id 2 at 2. Paging
    // by row count would go wrong here, since the window has shrunk to two rows.
    QCOMPARE(timelineIds(*w.model), (QList<qint64>{6, 4, 3, 5, 2}));
    w.model->fetchMore(QModelIndex());
    QVERIFY(settle(cache, {w.model.get()}));
    // Two rows were left for a page of three, ids 1 and 10, and with them the model knows it holds
    // the whole conversation.
    QCOMPARE(timelineIds(*w.model), (QList<qint64>{6, 4, 3, 5, 2, 1, 10}));
    QVERIFY(w.model->isComplete());

    // Once everything is read, an old message joins at once.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(11, kChat, kBase + 100))));
    QVERIFY(settle(cache, {w.model.get()}));
    QCOMPARE(timelineIds(*w.model).last(), 11);
    QCOMPARE(w.resets.count(), 0);
}

void TestListModels::timelineRereadsItemsDroppedFromItsCache()
{
    TestCache cache;
    for (qint64 id = 1; id <= 8; ++id)
        awaitTask(cache.db->insertMessage(
            CacheWriteMaps::message(listedMessage(id, kChat, kBase + id * 1000, QStringLiteral("m%1").arg(id)))));
    auto model = std::make_unique<TimelineModel>();
    // Limits how many parsed messages are kept, not how many rows exist: the model still has 8
    // rows and knows their ids.
    model->setValueLimit(3);
    model->setConversationId(kChat);
    Watched<TimelineModel> w(cache, std::move(model), false);
    QVERIFY(settle(cache, {w.model.get()}));
    QCOMPARE(w.model->rowCount(), 8);

    const int row = w.model->rowOf(8);
    QVERIFY(!w.model->itemAt(row)); // dropped: only the last three parsed are kept
    // A dropped value reads as an invalid variant for the moment. Asking for it is also what
    // brings it back, so a view that paints the row gets the content shortly after.
    QVERIFY(!w.model->index(row).data(TimelineModel::BodyRole).isValid());
    // Needs the event loop, since the value is read again asynchronously. The row number stays
    // valid because nothing is written meanwhile.
    QVERIFY(QTest::qWaitFor([&] { return w.model->itemAt(row) != nullptr; }));
    QVERIFY(settle(cache, {w.model.get()}));
    QCOMPARE(w.model->index(row).data(TimelineModel::BodyRole).toString(), QStringLiteral("m8"));
    // The value returns in place: no reset and no change in the number of rows.
    QCOMPARE(w.resets.count(), 0);
    QCOMPARE(w.model->rowCount(), 8);
}

void TestListModels::timelineFollowsTheConversation()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(1, kChat, kBase + 1000))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(2, kOtherChat, kBase + 2000))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(3, kOtherChat, kBase + 3000))));
    // Pages of one row: the tester reads every page through fetchMore.
    auto model = std::make_unique<TimelineModel>();
    // With this size the second conversation needs more than one read, so both of its rows appear
    // only if paging starts afresh after the switch.
    model->setPageSize(1);
    Watched<TimelineModel> w(cache, std::move(model));
    QVERIFY(settle(cache, {w.model.get()}));
    QCOMPARE(w.model->rowCount(), 0); // no conversation: nothing

    QSignalSpy changed(w.model.get(), &TimelineModel::conversationIdChanged);
    w.model->setConversationId(kChat);
    QVERIFY(settle(cache, {w.model.get()}));
    QCOMPARE(timelineIds(*w.model), QList<qint64>{1});
    w.model->setConversationId(kOtherChat);
    QVERIFY(settle(cache, {w.model.get()}));
    QCOMPARE(timelineIds(*w.model), (QList<qint64>{3, 2}));
    // One signal for each of the two switches; attaching the database and reading pages do not
    // count as a change of conversation.
    QCOMPARE(changed.count(), 2);
}

void TestListModels::timelineGivesTheBotButtonsPayload()
{
    TestCache cache;
    QVariantMap withButtons = listedMessage(1, kChat, kBase + 1000);
    withButtons.insert(QStringLiteral("integration_payload"), QStringLiteral(R"({"buttons":[{"id":"ok","label":"OK"}]})"));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(withButtons)));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(2, kChat, kBase + 2000))));
    auto model = std::make_unique<TimelineModel>();
    model->setConversationId(kChat);
    Watched<TimelineModel> w(cache, std::move(model));
    QVERIFY(settle(cache, {w.model.get()}));
    // Finds the role by the name a QML delegate would use, so the test covers the name as well as
    // the value.
    const int role = w.model->roleNames().key("integrationPayload");
    QCOMPARE(timelineIds(*w.model), (QList<qint64>{2, 1}));
    // Row 0 is message 2, which has no payload: the role gives an invalid variant, not an empty
    // map.
    QVERIFY(!w.model->index(0).data(role).isValid());
    // The column holds JSON text, but the role hands it over already parsed, as nested maps and
    // lists.
    const QVariantList buttons = w.model->index(1).data(role).toMap().value(QStringLiteral("buttons")).toList();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.front().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("OK"));
}

void TestListModels::messagesWatchDeliversOnlyChangedLists()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(2, kChat, kBase + 2000))));
    // The feed takes a shared pointer, but cache owns the database, so this share has an empty
    // deleter; a normal one would delete the database twice.
    auto watch = MessagesFeed::watch(std::shared_ptr<AppDatabase>(cache.db.get(), [](AppDatabase*) {}), kChat);
    QSignalSpy changed(watch.get(), &CacheWatch::changed);
    QVERIFY(QTest::qWaitFor([&] { return watch->hasValue(); }));
    QCOMPARE(changed.count(), 1);
    const auto ids = [&] {
        QList<qint64> out;
        for (const Message& m : watch->value())
            out.append(m.id.value_or(0));
        return out;
    };
    QCOMPARE(ids(), QList<qint64>{2});

    // Oldest first; a write elsewhere, or one that leaves the list as it was, delivers nothing.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(1, kChat, kBase + 1000))));
    QVERIFY(QTest::qWaitFor([&] { return changed.count() == 2; }));
    QCOMPARE(ids(), (QList<qint64>{1, 2}));
    // The same message once more, then one in another chat, then a delete that matches no row:
    // three writes that must leave the list alone.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(1, kChat, kBase + 1000))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(9, kOtherChat, kBase + 1000))));
    awaitTask(cache.db->deleteMessage(99));
    // The feed is a child object of the watch. It is fetched here because settle() needs its
    // pendingReads(); waiting on the signal count would not do, as the count is expected to stay
    // at 2.
    const auto* feed = watch->findChild<MessagesFeed*>();
    QVERIFY(feed);
    QVERIFY(settle(cache, {feed}));
    cache.sync(); // and the deliveries those reads could have queued
    QCOMPARE(changed.count(), 2);

    awaitTask(cache.db->deleteMessage(2));
    QVERIFY(QTest::qWaitFor([&] { return changed.count() == 3; }));
    QCOMPARE(ids(), QList<qint64>{1});
}

// ---------------------------------------------------------------------------------------
// Sign-out and the next sign-in

void TestListModels::sessionChangeEmptiesEveryModel()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(1, kChat, kBase + 1000))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(2, kOtherChat, kBase + 2000))));
    auto timelineModel = std::make_unique<TimelineModel>();
    timelineModel->setConversationId(kChat);
    // Each model gets its own spies and tester over the same cache, so one write can be checked
    // for its effect on both.
    Watched<TimelineModel> timeline(cache, std::move(timelineModel));
    auto otherModel = std::make_unique<TimelineModel>();
    otherModel->setConversationId(kOtherChat);
    Watched<TimelineModel> other(cache, std::move(otherModel));
    QVERIFY(settle(cache, {timeline.model.get(), other.model.get()}));
    QCOMPARE(timeline.model->rowCount(), 1);
    QCOMPARE(other.model->rowCount(), 1);

    // Signing out empties the cache: every list empties.
    awaitTask(cache.db->clearOfflineData());
    // Both models are settled together, because the wipe reaches them through the same report and
    // each may start reads of its own.
    QVERIFY(settle(cache, {timeline.model.get(), other.model.get()}));
    QCOMPARE(timeline.model->rowCount(), 0);
    QCOMPARE(other.model->rowCount(), 0);
    // The spies were cleared when the models were attached, so this single reset is the wipe
    // itself. Rows are not removed one at a time.
    QCOMPARE(timeline.resets.count(), 1);
    QCOMPARE(other.resets.count(), 1);

    // The next user's data arrives as rows.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(listedMessage(5, kChat, kBase + 5000))));
    // The write is in kChat, so the first timeline gains a row through an insert, its reset count
    // staying at 1, while the other stays empty.
    QVERIFY(settle(cache, {timeline.model.get(), other.model.get()}));
    QCOMPARE(timelineIds(*timeline.model), QList<qint64>{5});
    QCOMPARE(other.model->rowCount(), 0);
    QCOMPARE(timeline.resets.count(), 1);

    // A model without a database is empty.
    timeline.model->setDatabase(nullptr);
    QCOMPARE(timeline.model->rowCount(), 0);
    QVERIFY(!timeline.model->canFetchMore(QModelIndex()));
}

KOVA_TEST_GUILESS_MAIN(TestListModels)
#include "tst_list_models.moc"
