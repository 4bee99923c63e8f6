/*
 * Runs the application's list models under Qt's model tester and counts the signals they send
 * while their rows change. Lists given as a whole are described by a KeyedFeed and go through
 * driveKeyedFeed, which shows a fixed series of key lists and expects moves, updates, removals and
 * inserts in turn. Lists that follow the cache are changed by database writes and looked at after
 * their pending reads end. Both drivers use ContractWatch, whose take() empties the counts, so
 * each step sees just its own signals. A table of named contracts turns these drivers into the
 * data rows of one test.
 */
#include "data/local/app_database.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/local/stores/conversations_store.h"
#include "features/chat/data/messages_feed.h"
#include "features/conversations/data/sidebar_rows_model.h"
#include "features/integrations/data/integrations_providers.h"
#include "features/profile/data/profile_providers.h"
#include "screens/calls/call_history_rows_model.h"
#include "screens/chat/bodies/integration_buttons_model.h"
#include "screens/chat/timeline_model.h"
#include "screens/contacts/contact_rows_model.h"
#include "screens/conversations/conversation_rows_model.h"
#include "screens/forward/recipient_rows_model.h"
#include "screens/help/help_topics_model.h"
#include "screens/integrations/integrations_page_model.h"
#include "screens/profile/shared_media_tab_model.h"
#include "shared/emoji/emoji_picker_model.h"
#include "shared/models/keyed_map_list.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// Every list model of the application under Qt's item-model tester (a broken contract stops
// the program), driven through the path that feeds it in the application: rows coming,
// moving, changing and going, and the resets each family allows.

namespace {

/// How a model changed since the last look.
struct ModelChanges {
    // These count signals, not rows: two neighbouring rows inserted as one range add one.
    int inserts = 0;
    int removes = 0;
    int moves = 0;
    int updates = 0;
    int resets = 0;
    // Updates are left out, so zero here means that the rows kept their number and order and were
    // not reset.
    int structural() const { return inserts + removes + moves + resets; }
};

/// A model under the tester, with spies on the signals that say how it changed.
class ContractWatch {
public:
    // The spies count from this moment on, so the watch is made before the changes it should see.
    // Fatal makes the tester abort the process at the first broken rule instead of recording a
    // failure.
    explicit ContractWatch(QAbstractItemModel* model)
        : m_tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal)
        , m_inserts(model, &QAbstractItemModel::rowsInserted)
        , m_removes(model, &QAbstractItemModel::rowsRemoved)
        , m_moves(model, &QAbstractItemModel::rowsMoved)
        , m_updates(model, &QAbstractItemModel::dataChanged)
        , m_resets(model, &QAbstractItemModel::modelReset)
    {
    }

    /// What changed since the last call.
    ModelChanges take()
    {
        // A spy holds one entry per emitted signal, so its size is the count. The sizes are copied
        // before the spies are cleared below.
        const ModelChanges out{int(m_inserts.size()), int(m_removes.size()), int(m_moves.size()), int(m_updates.size()),
                               int(m_resets.size())};
        m_inserts.clear();
        m_removes.clear();
        m_moves.clear();
        m_updates.clear();
        m_resets.clear();
        return out;
    }

private:
    QAbstractItemModelTester m_tester;
    QSignalSpy m_inserts, m_removes, m_moves, m_updates, m_resets;
};

/// The values of one role, row by row, as text.
QStringList roleColumn(const QAbstractItemModel& model, const QByteArray& role)
{
    // Roles are looked up by name, as QML does. A name the model lacks gives -1, which is no role
    // it declared.
    const int id = model.roleNames().key(role, -1);
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(id).toString();
    return out;
}

/// A keyed list as its owner feeds it: `show` gives it the rows of these keys (their content
/// differs with `version`), `keys` reads back the rows' keys in order.
struct KeyedFeed {
    /// Keeps the fixtures the model needs alive (until after the model).
    std::shared_ptr<void> keep;
    // Members are destroyed from last to first: the closures with their own copies of the model,
    // then the model here, and the fixtures in keep at the end.
    std::shared_ptr<QAbstractItemModel> model;
    // Keys must be decimal numbers, because several feeds turn them into ids or seconds. After the
    // call returns the rows must be in place, since the driver reads them at once.
    std::function<void(const QStringList& keys, int version)> show;
    // Reads the keys from the model itself, so a feed that lost or reordered rows is noticed.
    std::function<QStringList()> keys;
    /// Rows keep their content across versions (the model's rows have nothing to change).
    bool fixedContent = false;
    /// Longest list the feeding path gives (a wholesale reorder of one resets); 0: short lists.
    int longList = 0;
};

// Counts upwards from first: numberedKeys(300, 100) gives "100" to "399", which shares no key with
// the single digits used before it.
QStringList numberedKeys(int count, int first = 1)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::number(first + i);
    return out;
}

// The steps form a chain, each starting from the rows the previous one left, so they cannot be
// reordered or dropped alone. A failed check returns from this function and skips the steps after
// it.
void driveKeyedFeed(KeyedFeed& feed)
{
    ContractWatch watch(feed.model.get());

    feed.show({"1", "2", "3"}, 0);
    QCOMPARE(feed.keys(), (QStringList{"1", "2", "3"}));
    // The first fill must come as inserts. How many signals it takes is left open, since a model
    // may announce the rows singly or as a range.
    QCOMPARE(watch.take().resets, 0);

    // One row goes to the top: moves only.
    feed.show({"3", "1", "2"}, 0);
    QCOMPARE(feed.keys(), (QStringList{"3", "1", "2"}));
    ModelChanges changes = watch.take();
    // Going from 1, 2, 3 to 3, 1, 2 can be one move of the last row up or two moves of the others
    // down; either passes.
    QVERIFY(changes.moves >= 1);
    QCOMPARE(changes.inserts + changes.removes + changes.resets, 0);

    if (!feed.fixedContent) {
        // New content in place: dataChanged only.
        feed.show({"3", "1", "2"}, 1);
        changes = watch.take();
        // One dataChanged may cover several rows, so at least one is asked for, not three.
        QVERIFY(changes.updates >= 1);
        QCOMPARE(changes.structural(), 0);
    }

    // A row goes.
    feed.show({"3", "2"}, 1);
    QCOMPARE(feed.keys(), (QStringList{"3", "2"}));
    changes = watch.take();
    // Key 1 sits between 3 and 2, and the two that stay keep their order, so a single removal is
    // enough.
    QCOMPARE(changes.removes, 1);
    QCOMPARE(changes.inserts + changes.resets, 0);

    // Rows come, before and after the others.
    feed.show({"8", "3", "2", "9"}, 1);
    QCOMPARE(feed.keys(), (QStringList{"8", "3", "2", "9"}));
    changes = watch.take();
    // The new rows stand at opposite ends, so no single range covers both and two signals are
    // needed.
    QCOMPARE(changes.inserts, 2);
    QCOMPARE(changes.removes + changes.resets, 0);

    // The feed states a length at which the model prefers a reset. With 0 the step is skipped, as
    // for the integration buttons.
    if (feed.longList > 0) {
        // A wholesale reorder of a long list is one reset.
        QStringList many = numberedKeys(feed.longList, 100);
        // Filling the long list is preparation; the take() after it throws its signals away so
        // that just the reorder is counted.
        feed.show(many, 1);
        watch.take();
        // Reversing puts nearly every row in a new place: with 300 rows, moving them singly would
        // take 299 moves.
        std::reverse(many.begin(), many.end());
        feed.show(many, 1);
        QCOMPARE(feed.keys(), many);
        QCOMPARE(watch.take().resets, 1);
    }

    // Everything goes, without a reset.
    feed.show({}, 1);
    QCOMPARE(feed.model->rowCount(), 0);
    // The short and the long list end alike: emptying them has to come as removals.
    QCOMPARE(watch.take().resets, 0);
}

// The closure holds a shared pointer to the model and a copy of the role name, so it can be called
// after the feed function has returned.
template <typename Model>
std::function<QStringList()> keysByRole(const std::shared_ptr<Model>& model, const QByteArray& role)
{
    return [model, role] { return roleColumn(*model, role); };
}

// --- In-memory lists (KeyedListModel) --------------------------------------------------------

KeyedFeed mapRowsFeed()
{
    // The rows are maps, and "key" tells them apart. The title ends in the version, so key 1 reads
    // "10" at version 0 and "11" at version 1, which is the change the update step looks for.
    std::shared_ptr<KeyedListModel<QVariantMap>> model(keyed_map_list::create({"key", "title"}, nullptr));
    return {{}, model,
            [model](const QStringList& keys, int version) {
                QList<QVariantMap> rows;
                for (const QString& key : keys)
                    rows.append({{"key", key}, {"title", key + QString::number(version)}});
                model->setRows(rows);
            },
            keysByRole(model, "key"), false, 300};
}

// The name carries id and version, as in "c3.1", so two tiles of one conversation differ in
// content even when their times agree.
ConversationTileRow conversationTile(qint64 id, qint64 lastMessageMs, int version)
{
    ConversationTileRow row;
    row.conversation.id = id;
    row.conversation.lastMessageAt = QDateTime::fromMSecsSinceEpoch(lastMessageMs, Qt::UTC);
    row.name = QStringLiteral("c%1.%2").arg(id).arg(version);
    return row;
}

KeyedFeed conversationRowsFeed()
{
    auto model = std::make_shared<ConversationRowsModel>();
    // A fixed day keeps whatever the model derives from today the same on every run.
    model->setToday(QDate(2026, 1, 2));
    return {{}, model,
            [model](const QStringList& keys, int version) {
                // The tiles share one time, so their order can come only from the list given;
                // apply() has to keep it.
                QList<ConversationTileRow> rows;
                for (const QString& key : keys)
                    rows.append(conversationTile(key.toLongLong(), 1'700'000'000'000LL, version));
                model->apply(rows);
            },
            keysByRole(model, "conversationId"), false, 300};
}

KeyedFeed contactRowsFeed()
{
    auto model = std::make_shared<ContactRowsModel>();
    return {{}, model,
            [model](const QStringList& keys, int version) {
                QList<ContactRow> rows;
                for (const QString& key : keys) {
                    // Key and title are the only fields filled. The key identifies the row across
                    // versions and the title makes it differ.
                    ContactRow row;
                    row.key = key;
                    row.title = key + QString::number(version);
                    rows.append(row);
                }
                model->setRows(rows);
            },
            keysByRole(model, "rowKey"), false, 300};
}

KeyedFeed recipientRowsFeed()
{
    auto model = std::make_shared<RecipientRowsModel>();
    return {{}, model,
            [model](const QStringList& keys, int version) {
                // The version reaches the model twice, in the row's text and in the set of ticked
                // keys, so an update may come from either.
                QList<RecipientRow> rows;
                for (const QString& key : keys)
                    rows.append({RecipientRow::Kind::contact, key, key + QString::number(version), {}, {}, key, 0});
                // The odd versions tick the first row.
                model->setRows(rows, version % 2 == 1 && !keys.isEmpty() ? QSet<QString>{keys.first()} : QSet<QString>{});
            },
            keysByRole(model, "key"), false, 300};
}

KeyedFeed callHistoryRowsFeed()
{
    auto model = std::make_shared<CallHistoryRowsModel>();
    return {{}, model,
            [model](const QStringList& keys, int version) {
                QList<CallHistoryRow> rows;
                for (const QString& key : keys) {
                    CallHistoryRow row;
                    row.entry.peer = key;
                    // The time grows with the key, so key 3 is two seconds later than key 1. The
                    // driver also shows orders that disagree with these times and expects them
                    // back as given.
                    row.entry.sortTime = QDateTime(QDate(2026, 1, 1), QTime(10, 0)).addSecs(key.toInt());
                    row.entry.subtitle = QStringLiteral("Conectada %1").arg(version);
                    rows.append(row);
                }
                // The moment passed as now is fixed too, 26 hours after the base time of the
                // entries, so nothing depends on the clock.
                model->apply(rows, QDateTime(QDate(2026, 1, 2), QTime(12, 0)));
            },
            keysByRole(model, "peer"), false, 300};
}

KeyedFeed helpTopicsFeed()
{
    auto model = std::make_shared<HelpTopicsModel>();
    return {{}, model,
            [model](const QStringList& keys, int version) {
                // The body is the same in each version, so the title alone tells old content from
                // new.
                QList<HelpTopic> topics;
                for (const QString& key : keys)
                    topics.append({key, key + QString::number(version), QStringLiteral("corpo")});
                model->setRows(topics);
            },
            keysByRole(model, "topicId"), false, 300};
}

KeyedFeed integrationButtonsFeed()
{
    auto model = std::make_shared<IntegrationButtonsModel>();
    // Set once for the whole drive: the payloads that follow are versions of one message's
    // buttons.
    model->setMessageId(77);
    return {{}, model,
            [model](const QStringList& keys, int version) {
                // The model takes its buttons as JSON text, so the rows are written out as an
                // object with a "buttons" array and parsed again inside.
                QJsonArray buttons;
                for (const QString& key : keys)
                    buttons.append(QJsonObject{{"id", key}, {"label", key + QString::number(version)}});
                model->setPayload(QString::fromUtf8(QJsonDocument(QJsonObject{{"buttons", buttons}}).toJson()));
            },
            keysByRole(model, "buttonId"), false, 0};
}

/// An integrations page whose listing is given by the test.
class ScriptedIntegrationsPage : public IntegrationsPageModel {
public:
    ScriptedIntegrationsPage()
        : IntegrationsPageModel({"keyId", "label"})
    {
    }
    // Filled by the feed right before a reload; fetchRows hands out a copy of whatever it holds at
    // that time.
    QList<QVariantMap> listing;

protected:
    // Ignores the repository and the id and finishes without waiting, so a reload runs through the
    // base class without a request from here.
    QCoro::Task<Result<QList<QVariantMap>>> fetchRows(std::shared_ptr<IntegrationsRepository>, qint64) override
    {
        co_return Ok(listing);
    }
};

KeyedFeed integrationsPageFeed()
{
    auto rig = std::make_shared<ServerTestRig>();
    auto model = std::make_shared<ScriptedIntegrationsPage>();
    // The repository comes from the rig's container, which is why the rig is returned as the
    // feed's keep.
    model->setRepository(rig->container->read(integrationsRepositoryProvider));
    return {rig, model,
            [model](const QStringList& keys, int version) {
                // The listing is rebuilt for each call; rows left over from the last one would
                // otherwise never be removed.
                model->listing.clear();
                for (const QString& key : keys)
                    model->listing.append({{"keyId", key.toLongLong()}, {"label", key + QString::number(version)}});
                // Waits for the reload to finish, so that the rows are in the model when show
                // returns.
                awaitTask(model->reloadNow());
            },
            keysByRole(model, "keyId"), false, 300};
}

KeyedFeed sharedMediaTabFeed()
{
    auto rig = std::make_shared<ServerTestRig>();
    // The user, the api, the contact and the tab are set once here. After that each version needs
    // just a new reply and a reload.
    rig->server->state().actingUser = "demo";
    auto model = std::make_shared<SharedMediaTabModel>();
    model->setApi(rig->container->read(sharedMediaApiProvider));
    model->setContact("ana");
    model->setTab("docs");
    return {rig, model,
            [model, rig](const QStringList& keys, int version) {
                QJsonArray items;
                for (const QString& key : keys)
                    items.append(QJsonObject{{"id", key.toLongLong()},
                                             {"msg_type", "file"},
                                             {"file_name", "f" + key},
                                             {"message", QStringLiteral("v%1").arg(version)}});
                // The reply has to be in place before reload() asks for it. It lists the keys in
                // the order wanted and carries the version in the message text.
                rig->server->handle("/api/conversation_attachments.php",
                                    FakeChatServer::replyWith(FakeResponse::json(
                                        QJsonObject{{"success", true}, {"items", items}}, 200)));
                model->reload();
                // The load ends through the event loop, which this keeps running; reading the keys
                // straight after reload() could find the old rows.
                QTRY_VERIFY(!model->loading());
            },
            keysByRole(model, "itemId"), false, 300};
}

KeyedFeed emojiPickerFeed()
{
    // A recent emoji is nothing but its own key, so the version is ignored and the feed is marked
    // as having fixed content. The digits serve as emoji here, since the list is read back as
    // given.
    auto model = std::make_shared<EmojiPickerModel>();
    return {{}, model, [model](const QStringList& keys, int) { model->setRecents(keys); }, keysByRole(model, "emoji"),
            true, 300};
}

// --- Lists over the cache (CachedListModel) --------------------------------------------------

constexpr qint64 kChat = 7;
// Times are written as this base plus whole seconds, so the order of rows can be read from the
// small offsets alone.
constexpr qint64 kBase = 1'700'000'000'000LL;

// The fields of a message as CacheWriteMaps::message takes them. The conversation is fixed to
// kChat, which the sidebar test relies on when it removes conversations without messages.
QVariantMap cachedMessage(qint64 id, qint64 timestamp, const QString& body = QStringLiteral("oi"))
{
    return {{"id", id},           {"conversation_id", kChat}, {"sender", "ana"},     {"msg_type", "text"},
            {"timestamp", timestamp}, {"status", "delivered"}, {"message", body}};
}

/// Feeds a list over the messages of one conversation through cache writes.
void driveCachedList(TestCache& cache, CachedListModelBase* model, std::function<QList<qint64>()> keys)
{
    // The model reads the cache asynchronously, so its rows may be looked at only after sync() and
    // once no read is pending. A wait that runs out returns false, which QVERIFY reports.
    const auto settle = [&] {
        cache.sync();
        return QTest::qWaitFor([&] { return model->pendingReads() == 0; });
    };
    // Writing an id that exists replaces the message, which is how the later step changes a time
    // or a body.
    const auto write = [&](qint64 id, qint64 timestamp, const QString& body) {
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(cachedMessage(id, timestamp, body))));
    };
    ContractWatch watch(model);
    QVERIFY(settle());
    // The signals of the first load, on a still empty cache, are not part of the contract and are
    // dropped.
    watch.take();

    // Rows come (one of them between the others).
    write(1, kBase + 1000, "a");
    write(3, kBase + 3000, "c");
    // Settling here puts messages 1 and 3 in the model first, so that 2 has to be inserted between
    // rows already shown.
    QVERIFY(settle());
    write(2, kBase + 2000, "b");
    QVERIFY(settle());
    // Only the number of rows is compared, as this driver does not fix the direction in which a
    // model sorts.
    QCOMPARE(keys().size(), 3);
    ModelChanges changes = watch.take();
    QCOMPARE(changes.inserts, 3);
    QCOMPARE(changes.resets, 0);

    // A new time moves a row; a new body changes it in place; a deletion removes one: all
    // in one turn.
    write(1, kBase + 9000, "a");
    write(3, kBase + 3000, "c2");
    awaitTask(cache.db->deleteMessage(2));
    QVERIFY(settle());
    QCOMPARE(keys().size(), 2);
    changes = watch.take();
    // With message 2 gone two rows are left, and swapping them takes one move.
    QCOMPARE(changes.moves, 1);
    QCOMPARE(changes.removes, 1);
    // Both remaining rows changed content: the moved one its time, the other its body.
    QVERIFY(changes.updates >= 2);
    QCOMPARE(changes.inserts + changes.resets, 0);

    // The cache emptied as a whole (sign-out): one reset.
    awaitTask(cache.db->clearOfflineData());
    QVERIFY(settle());
    QCOMPARE(model->rowCount(), 0);
    // Here a reset is required, whereas the keyed lists must empty without one.
    QCOMPARE(watch.take().resets, 1);
}

void timelineContract()
{
    TestCache cache;
    TimelineModel model;
    model.setConversationId(kChat);
    // The cache owns the database. The empty deleter lets the model hold a shared pointer without
    // deleting it, which works because the cache is declared first and so is destroyed after the
    // model.
    model.setDatabase(std::shared_ptr<AppDatabase>(cache.db.get(), [](AppDatabase*) {}));
    driveCachedList(cache, &model, [&model] {
        QList<qint64> out;
        // keyAt() gives an optional key, dereferenced here because the row lies within rowCount().
        for (int row = 0; row < model.rowCount(); ++row)
            out << *model.keyAt(row);
        return out;
    });
    // A failed check inside driveCachedList returns from that function only, so the failure has to
    // be asked for here before going on.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(model.rowCount(), 0);
}

void messagesFeedContract()
{
    TestCache cache;
    const std::unique_ptr<MessagesWatch> watch =
        MessagesFeed::watch(std::shared_ptr<AppDatabase>(cache.db.get(), [](AppDatabase*) {}), kChat);
    // The feed is a child object of the watch and is found by its type. The watch owns it and must
    // stay alive while the feed is driven.
    auto* feed = watch->findChild<MessagesFeed*>();
    QVERIFY(feed);
    driveCachedList(cache, feed, [feed] {
        QList<qint64> out;
        for (int row = 0; row < feed->rowCount(); ++row)
            out << *feed->keyAt(row);
        return out;
    });
}

/// The sidebar's rows over the conversations cache, fed by cache writes.
void sidebarRowsContract()
{
    TestCache cache;
    SidebarRowsModel model(std::shared_ptr<AppDatabase>(cache.db.get(), [](AppDatabase*) {}));
    // The watch is attached before follow() starts the model, so the tester also sees the first
    // load.
    ContractWatch watch(&model);
    model.follow();
    const auto settle = [&] {
        cache.sync();
        return QTest::qWaitFor([&] { return model.pendingReads() == 0; });
    };
    // Unlike the messages driver, this test compares the keys with their order, as the sidebar
    // sorts by latest message.
    const auto keys = [&model] {
        QList<qint64> out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << *model.keyAt(row);
        return out;
    };
    // The id doubles as the title, and the time alone decides the place.
    const auto write = [&](qint64 id, qint64 lastMessageMs) {
        awaitTask(cache.db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", id}, {"type", "group"}, {"title", QString::number(id)}, {"last_msg_ts", lastMessageMs}})));
    };
    QVERIFY(settle());
    watch.take();

    // Rows come (one of them between the others).
    write(kChat, kBase + 3000);
    write(9, kBase + 1000);
    QVERIFY(settle());
    write(8, kBase + 2000);
    QVERIFY(settle());
    // Newest first: 7 at +3000, 8 at +2000, 9 at +1000. Conversation 8 was written last and had to
    // go between the others.
    QCOMPARE(keys(), (QList<qint64>{kChat, 8, 9}));
    ModelChanges changes = watch.take();
    QCOMPARE(changes.inserts, 3);
    QCOMPARE(changes.resets, 0);

    // A new message moves the oldest row to the top: one move, the row updated.
    awaitTask(cache.db->applyIncomingMessage(9, true, 1, QStringLiteral("oi"), QStringLiteral("ana"), kBase + 9000));
    QVERIFY(settle());
    QCOMPARE(keys(), (QList<qint64>{9, kChat, 8}));
    changes = watch.take();
    // Moving 9 up once is required; moving 7 and 8 down would end in the same order but count as
    // two.
    QCOMPARE(changes.moves, 1);
    QVERIFY(changes.updates >= 1);
    QCOMPARE(changes.inserts + changes.removes + changes.resets, 0);

    // Rows deleted: one removal each.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(cachedMessage(1, kBase + 1000))));
    awaitTask(cache.db->transaction([](CacheOperations& ops) { ops.conversations().removeWithoutMessages(); }));
    QVERIFY(settle());
    QCOMPARE(keys(), QList<qint64>{kChat});
    changes = watch.take();
    // The rows stood as 9, 7, 8, so the two that go are not neighbours and need a signal each.
    QCOMPARE(changes.removes, 2);
    QCOMPARE(changes.inserts + changes.resets, 0);

    // The cache emptied as a whole (sign-out): one reset.
    awaitTask(cache.db->clearOfflineData());
    QVERIFY(settle());
    QCOMPARE(model.rowCount(), 0);
    // As with the messages, emptying the whole cache must arrive as one reset, not as row
    // removals.
    QCOMPARE(watch.take().resets, 1);
}

/// Every list model class of the application, by name.
struct ListModelContract {
    // The name becomes the label of the data row, so a failure says which model broke.
    const char* name;
    std::function<void()> run;
};

QList<ListModelContract> listModelContracts()
{
    // Wraps a feed function into a runnable contract. The feed is made when the contract runs, not
    // when the table is built, so listing the contracts starts no server and creates no model.
    const auto keyed = [](KeyedFeed (*make)()) {
        return [make] {
            KeyedFeed feed = make();
            driveKeyedFeed(feed);
        };
    };
    // The last three entries are passed as they are, because they set up their own cache and
    // checks and take no feed.
    return {
        {"KeyedListModel over maps (group members, pickers, broadcast lists)", keyed(mapRowsFeed)},
        {"ConversationRowsModel", keyed(conversationRowsFeed)},
        {"ContactRowsModel", keyed(contactRowsFeed)},
        {"RecipientRowsModel", keyed(recipientRowsFeed)},
        {"CallHistoryRowsModel", keyed(callHistoryRowsFeed)},
        {"HelpTopicsModel", keyed(helpTopicsFeed)},
        {"IntegrationButtonsModel", keyed(integrationButtonsFeed)},
        {"IntegrationsPageModel (keys, bots, webhooks)", keyed(integrationsPageFeed)},
        {"SharedMediaTabModel", keyed(sharedMediaTabFeed)},
        {"EmojiPickerModel", keyed(emojiPickerFeed)},
        {"TimelineModel", timelineContract},
        {"MessagesFeed", messagesFeedContract},
        {"SidebarRowsModel", sidebarRowsContract},
    };
}

} // namespace

class TestListModelContracts : public QObject {
    Q_OBJECT

private slots:
    void contract_data()
    {
        // The row carries an index instead of the function, as a plain int needs no registration
        // as a test data type.
        QTest::addColumn<int>("which");
        const QList<ListModelContract> contracts = listModelContracts();
        for (int i = 0; i < contracts.size(); ++i)
            QTest::newRow(contracts[i].name) << i;
    }
    void contract()
    {
        QFETCH(int, which);
        // The table is built again for each row, which is cheap as no model is made yet. The
        // temporary list lasts until the statement ends, so the entry is still there while it
        // runs.
        listModelContracts().at(which).run();
    }

    // The conversation rows' own path: one row placed by the sidebar's order, one taken away.
    void conversationRowsPlaceAndRemove()
    {
        ConversationRowsModel model;
        ContractWatch watch(&model);
        // The starting rows are already newest first; their signals are discarded so that the
        // counts below belong to place() and remove().
        model.apply({conversationTile(1, kBase + 3000, 0), conversationTile(2, kBase + 2000, 0),
                     conversationTile(3, kBase + 1000, 0)});
        watch.take();

        model.place(conversationTile(3, kBase + 4000, 1)); // a new message: to the top
        QCOMPARE(roleColumn(model, "conversationId"), (QStringList{"3", "1", "2"}));
        ModelChanges changes = watch.take();
        // The row takes its new name and time in one update and reaches the top in one move, not
        // as a removal and an insert.
        QCOMPARE(changes.moves, 1);
        QCOMPARE(changes.updates, 1);
        QCOMPARE(changes.inserts + changes.removes + changes.resets, 0);

        // Its time of +2500 falls between conversation 1 at +3000 and conversation 2 at +2000. As
        // the id is unknown, place() inserts instead of moving.
        model.place(conversationTile(4, kBase + 2500, 0)); // a new conversation between two
        QCOMPARE(roleColumn(model, "conversationId"), (QStringList{"3", "1", "4", "2"}));
        QCOMPARE(watch.take().inserts, 1);

        model.remove(1);
        model.remove(99); // none: nothing
        QCOMPARE(roleColumn(model, "conversationId"), (QStringList{"3", "4", "2"}));
        changes = watch.take();
        QCOMPARE(changes.removes, 1);
        // Both calls are covered by one count: the removal of 1 is the single change, so asking
        // for the absent 99 sent no signal.
        QCOMPARE(changes.structural(), 1);
    }

    // A list naming a key twice keeps its first row; the keys QML asks for are found.
    void repeatedKeysKeepTheFirstRow()
    {
        std::unique_ptr<KeyedListModel<QVariantMap>> model(keyed_map_list::create({"key", "title"}, nullptr));
        ContractWatch watch(model.get());
        // The third row repeats "a". It is dropped entirely, and its title must not overwrite the
        // first one's, so the titles read back are 1 and 2.
        model->setRows({{{"key", "a"}, {"title", "1"}}, {{"key", "b"}, {"title", "2"}}, {{"key", "a"}, {"title", "3"}}});
        QCOMPARE(roleColumn(*model, "title"), (QStringList{"1", "2"}));
        // The count is that of the rows kept, not of the three given.
        QCOMPARE(model->count(), 2);
        QCOMPARE(model->indexOfKey(QStringLiteral("b")), 1);
        // An unknown key answers -1, which cannot be mistaken for a row.
        QCOMPARE(model->indexOfKey(QStringLiteral("z")), -1);
    }
};

KOVA_TEST_MAIN(TestListModelContracts)
#include "tst_list_model_contracts.moc"
