/*
 * Tests how ConversationsRepository joins three sources into one sidebar: rows fetched from a fake
 * chat server, the local cache database, and optimistic overrides kept in memory. A test usually
 * seeds the fake sidebar, calls refreshed() so that the rows travel from server to cache to
 * repository, then acts and checks the published lists, the cache and the requests received. Cache
 * answers arrive asynchronously, so sync() has to run between a cache write and a check of what it
 * published. The normalizer that turns server rows into cache maps is tested on its own first.
 * Rig, database, API and repository are built anew for each run.
 */
#include "core/conversation/dm_conversation_id.h"
#include "core/errors/http_error.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/conversations/data/conversation_row_normalizer.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/conversations_repository.h"
#include "features/conversations/data/sidebar_custom_lists.h"
#include "features/conversations/domain/sidebar_action_exception.h"
#include "features/conversations/domain/sidebar_order.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>


namespace {

// Ids of direct conversations are computed from the peer's name. The same function gives the
// expected values here and the cache keys in the tests, so a row sent by the server as peer "ana"
// must end up under kAna.
const qint64 kAna = dmConversationId(u"ana");
const qint64 kBob = dmConversationId(u"bob");
const qint64 kCaio = dmConversationId(u"caio");

// Reads argument 0 of the newest emission. The spy must have recorded at least one signal, because
// last() on an empty spy is not valid.
QList<Conversation> lastList(const QSignalSpy& spy)
{
    return spy.last().at(0).value<QList<Conversation>>();
}

// Keeps the order of the input, so comparing the result with a literal list checks both which
// conversations are present and how they are sorted.
QList<qint64> idsOf(const QList<Conversation>& conversations)
{
    QList<qint64> ids;
    for (const Conversation& c : conversations)
        ids << c.id;
    return ids;
}

// Gives a copy of the first match, or nullopt. Many tests dereference the result directly, which
// is valid only when the row was seeded and refreshed beforehand.
std::optional<Conversation> find(const QList<Conversation>& conversations, qint64 id)
{
    for (const Conversation& c : conversations)
        if (c.id == id)
            return c;
    return std::nullopt;
}

// Without a time, lastMessageAt stays unset instead of becoming the epoch. The sort test needs
// that difference to place conversations that have no message.
Conversation conversation(qint64 id, bool pinned, std::optional<qint64> ms)
{
    Conversation c;
    c.id = id;
    c.isPinned = pinned;
    if (ms)
        c.lastMessageAt = QDateTime::fromMSecsSinceEpoch(*ms);
    return c;
}

// The timestamp grows with the id, so message 2 is one millisecond later than message 1. Entries
// of extra are inserted last and replace defaults with the same key; a receiver, for example, is
// only there when a test adds it.
QVariantMap message(qint64 id, qint64 conversationId, const QString& sender, QVariantMap extra = {})
{
    QVariantMap m{{"id", id}, {"conversation_id", conversationId}, {"sender", sender}, {"msg_type", "text"},
                  {"timestamp", qint64(1700000000000) + id}, {"message", "oi"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

} // namespace

// Fixture and tests in one class: Qt Test runs each private slot as a test, apart from init,
// cleanup and the slots ending in _data, which feed rows to the slot of the same name. The helpers
// above the slots are plain members, so they are not run as tests.
class TestConversationsRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    // The database comes from the rig's container and is the one handed to the repository. Writing
    // to it directly stands for a cache change made elsewhere, and reading it shows what was
    // really stored, without any override on top.
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<ConversationsApi> m_api;
    std::shared_ptr<ConversationsRepository> m_repo;

    FakeChatServer& server() { return *m_rig->server; }
    // A reference to the live server state. An edit changes only what the next fetch returns; the
    // repository sees nothing of it until a refresh.
    FakeSidebar& sidebar() { return m_rig->server->state().sidebar; }
    ConversationsRepository& repo() { return *m_repo; }
    QString base() const { return m_rig->server->baseUrl().toString(); }
    /// Waits until every earlier cache operation, and the watch results it caused, arrived.
    void sync() { awaitTask(m_db->messageById(0)); }
    // Counts all sidebar requests since the rig was built. Tests store the number first and
    // compare the difference, since refreshed() has already fetched at least once.
    int sidebarFetches() { return int(server().requestsTo(ConversationsApi::sidebarPath).size()); }
    // The raw bytes of the newest action request, so that key names and the absence of optional
    // keys are checked too. At least one action must have been sent.
    QByteArray lastActionBody() { return server().requestsTo(ConversationsApi::actionPath).last().body; }

    // A second repository made here shares the API and the cache but starts with no overrides and
    // no remembered peers, which is what markReadIsOptimisticAndReachesCacheAndServer relies on.
    // The name "eu" is also the owner_name of the contact seeded in markReadFindsThePeer.
    std::shared_ptr<ConversationsRepository> newRepository(const QString& me = QStringLiteral("eu"))
    {
        return std::make_shared<ConversationsRepository>(m_api, me, m_db);
    }

    /// Subscribes to the cache, refreshes and waits for the cache's answers.
    void refreshed()
    {
        // Subscribing comes before the refresh, so the rows it writes reach the repository as
        // watch results. The final sync() is needed because refresh() finishing does not mean that
        // those results have arrived.
        repo().watch();
        awaitTask(repo().refresh());
        sync();
    }

    /// The cache map of one server row, with the addresses of the repository's server.
    QVariantMap normalized(const QJsonObject& row) const
    {
        return ConversationRowNormalizer(m_api->baseUrl()).normalizeForCache(row);
    }

    /// The sidebar as the repository publishes it now.
    QList<Conversation> shown()
    {
        // watch() returns the current list at once, with overrides and the active custom list
        // filter applied. Before the cache has answered, that list is empty.
        return repo().watch();
    }

private slots:
    void init()
    {
        // Qt Test calls init before every test and every data row, so neither server state nor
        // cached rows carry over from one to the next.
        m_rig = std::make_unique<ServerTestRig>();
        m_db = m_rig->container->read(appDatabaseProvider);
        m_api = std::make_shared<ConversationsApi>(m_rig->container->read(sessionlessApiClientProvider));
        m_repo = newRepository();
    }
    void cleanup()
    {
        // Also runs after a failed test. It dereferences m_repo, so a test that drops the
        // repository has to put a new one in its place. The repository is disposed and released
        // before the API and the database it works on, and the rig that supplied those goes last.
        m_repo->dispose();
        m_repo.reset();
        m_api.reset();
        m_db.reset();
        m_rig.reset();
    }

    // --- Rows from the server ------------------------------------------------------------

    void rowIdentity_data()
    {
        // Qt Test runs the _data slot before init, when m_rig is still null, so base() cannot be
        // called here. The expected addresses carry the marker BASE, which rowIdentity() replaces
        // once the server exists.
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("avatar");
        QTest::newRow("group, number") << QJsonObject{{"type", "group"}, {"conversation_id", 17}, {"avatar", "g.png"}} << qint64(17)
                                       << "group" << QVariant("BASE/uploads/group_avatars/g.png");
        // Text is accepted as a group id only when the whole of it is a number: "42" gives 42,
        // while "4x" gives 0 and not 4. The fraction 4.5 is likewise turned into 0 and not
        // rounded.
        QTest::newRow("group, numeric text") << QJsonObject{{"type", "group"}, {"conversation_id", "42"}} << qint64(42) << "group"
                                             << QVariant();
        QTest::newRow("group, other text") << QJsonObject{{"type", "group"}, {"conversation_id", "4x"}} << qint64(0) << "group"
                                           << QVariant();
        QTest::newRow("group, fraction") << QJsonObject{{"type", "group"}, {"conversation_id", 4.5}} << qint64(0) << "group"
                                         << QVariant();
        // A peer on a group row does not stand in for the id: without conversation_id the result
        // is 0, not kAna.
        QTest::newRow("group, no id") << QJsonObject{{"type", "group"}, {"peer", "ana"}} << qint64(0) << "group" << QVariant();
        // For a direct conversation the peer decides everything. The conversation_id 5 and the
        // avatar address sent by the server are both ignored in favour of the id computed from
        // "ana" and the avatar endpoint.
        QTest::newRow("dm") << QJsonObject{{"type", "dm"}, {"peer", "ana"}, {"conversation_id", 5}, {"avatar", "https://x/a.png"}}
                            << kAna << "dm" << QVariant("BASE/api/serve_avatar.php?user=ana");
        QTest::newRow("dm without type") << QJsonObject{{"peer", "bob"}} << kBob << "dm"
                                         << QVariant("BASE/api/serve_avatar.php?user=bob");
        // An unknown type is stored as it came, but the row is otherwise handled like a direct
        // conversation, with id and avatar taken from the peer. Only "group" takes the other path
        // in these rows.
        QTest::newRow("other type kept") << QJsonObject{{"type", "channel"}, {"peer", "bob"}} << kBob << "channel"
                                         << QVariant("BASE/api/serve_avatar.php?user=bob");
        // With no usable peer the id falls to 0 and no avatar is given, even though the row names
        // "a.png". An empty peer counts as none.
        QTest::newRow("dm without peer") << QJsonObject{{"type", "dm"}, {"avatar", "a.png"}} << qint64(0) << "dm" << QVariant();
        QTest::newRow("dm with empty peer") << QJsonObject{{"type", "dm"}, {"peer", ""}} << qint64(0) << "dm" << QVariant();
    }
    void rowIdentity()
    {
        QFETCH(QJsonObject, row);
        QFETCH(qint64, id);
        QFETCH(QString, type);
        QFETCH(QVariant, avatar);
        const QVariantMap m = normalized(row);
        QCOMPARE(m.value("id").toLongLong(), id);
        QCOMPARE(m.value("type").toString(), type);
        // An invalid QVariant means that no avatar is expected. QVariantMap::value() returns the
        // same for a key that is not there, so the check accepts a left-out key as well as a null
        // one, but not an empty string.
        const QVariant expected = avatar.isValid() ? QVariant(avatar.toString().replace("BASE", base())) : QVariant();
        QCOMPARE(m.value("avatar"), expected);
    }

    void rowColumns()
    {
        // The row leaves out title and unread_count on purpose, to show the defaults, and gives
        // each flag in a different form, to show how loosely typed values become real booleans.
        const QJsonObject row{{"type", "group"},
                              {"conversation_id", 9},
                              {"cover", "/uploads/profile_covers/c.jpg"},
                              {"last_msg_id", 77},
                              {"last_msg_ts", "2024-05-01 10:00:00"},
                              {"last_msg_sender", "ana"},
                              {"last_preview", "oi"},
                              {"permissions", QJsonObject{{"send_messages", true}, {"add_members", 0}}},
                              {"is_pinned", "Yes"},
                              {"is_archived", 2},
                              {"is_favorite", "0"},
                              {"manual_unread", QJsonValue()},
                              {"is_muted", "true"}};
        const QVariantMap m = normalized(row);
        // An absent title becomes an empty string and an absent unread count becomes 0, so both
        // columns always get a value from this row. The cover starts with /uploads/ and therefore
        // only gets the server address in front.
        QCOMPARE(m.value("title"), QVariant(QString()));
        QCOMPARE(m.value("cover"), QVariant(base() + "/uploads/profile_covers/c.jpg"));
        QCOMPARE(m.value("last_msg_id").toLongLong(), 77LL);
        QCOMPARE(m.value("last_msg_ts"), QVariant("2024-05-01 10:00:00"));
        QCOMPARE(m.value("unread_count"), QVariant(0));
        // An object is stored as text in the form {key: value}. QJsonObject keeps its keys sorted,
        // so add_members comes first although the row lists it second, and its value stays 0 and
        // is not turned into false.
        QCOMPARE(m.value("permissions"), QVariant("{add_members: 0, send_messages: true}"));
        // "Yes", "true" and the number 2 count as true; the text "0" and a JSON null count as
        // false. The text "0" is the case to watch, since a plain check for a non-empty string
        // would make it true.
        QCOMPARE(m.value("is_pinned"), QVariant(true));
        QCOMPARE(m.value("is_archived"), QVariant(true));
        QCOMPARE(m.value("is_favorite"), QVariant(false));
        QCOMPARE(m.value("manual_unread"), QVariant(false));
        QCOMPARE(m.value("is_muted"), QVariant(true));
        QVERIFY(!m.contains("permissions") || m.value("permissions").isValid());

        // Permissions given as text stay text; absent ones stay absent.
        QCOMPARE(normalized({{"permissions", "all"}}).value("permissions"), QVariant("all"));
        QVERIFY(!normalized({}).value("permissions").isValid());
    }

    void absoluteUrl_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<QString>>("expected");
        // absoluteUrl() is static and takes the base address as an argument, so these rows can use
        // a fixed one and need no running server.
        const QString b = QStringLiteral("https://chat.example");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << std::optional<QString>();
        QTest::newRow("null") << QJsonValue() << std::optional<QString>();
        // Blank text is treated like an absent or null value: the result is nullopt, not the
        // address of the bare folder.
        QTest::newRow("blank") << QJsonValue(" \t") << std::optional<QString>();
        // Complete http and https addresses pass through unchanged apart from the surrounding
        // blanks, which are trimmed.
        QTest::newRow("https") << QJsonValue(" https://cdn.example/a.png ") << std::optional<QString>("https://cdn.example/a.png");
        QTest::newRow("http") << QJsonValue("http://cdn.example/a.png") << std::optional<QString>("http://cdn.example/a.png");
        // A path under uploads is already complete relative to the server. Both spellings, with
        // and without the leading slash, must give the same address with exactly one slash after
        // the host.
        QTest::newRow("slash uploads") << QJsonValue("/uploads/x/a.png") << std::optional<QString>(b + "/uploads/x/a.png");
        QTest::newRow("uploads") << QJsonValue("uploads/x/a.png") << std::optional<QString>(b + "/uploads/x/a.png");
        // Everything else is taken as a name inside the folder passed by the caller. A leading
        // slash makes no difference, and "files/a.png" keeps its subfolder below group_avatars
        // instead of being placed at the root of the server.
        QTest::newRow("bare name") << QJsonValue("a.png") << std::optional<QString>(b + "/uploads/group_avatars/a.png");
        QTest::newRow("slash name") << QJsonValue("/a.png") << std::optional<QString>(b + "/uploads/group_avatars/a.png");
        QTest::newRow("other path") << QJsonValue("files/a.png")
                                    << std::optional<QString>(b + "/uploads/group_avatars/files/a.png");
    }
    void absoluteUrl()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(ConversationRowNormalizer::absoluteUrl(value, "group_avatars", "https://chat.example"), expected);
    }

    void avatarQueryEncoding_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "ana" << "ana";
        QTest::newRow("space") << "ana maria" << "ana+maria";
        // Characters that delimit a query must be escaped, or the name would be cut off or split
        // into further parameters. The plus sign matters most: since a space is written as "+", a
        // literal plus has to become "%2B" to stay distinct.
        QTest::newRow("plus and delimiters") << "a+b&c=d?#/%" << "a%2Bb%26c%3Dd%3F%23%2F%25";
        QTest::newRow("kept") << "A-z.0_9~" << "A-z.0_9~";
        // Characters outside ASCII are percent-encoded byte by byte from their UTF-8 form: "ã" is
        // the two bytes C3 A3, and the emoji takes four bytes.
        QTest::newRow("accents") << u"joão"_qs << "jo%C3%A3o";
        QTest::newRow("emoji") << u"😀"_qs << "%F0%9F%98%80";
    }
    void avatarQueryEncoding()
    {
        QFETCH(QString, user);
        QFETCH(QString, encoded);
        const std::optional<QString> url = ConversationRowNormalizer::avatarUrl(user, base());
        QCOMPARE(url, std::optional<QString>(base() + "/api/serve_avatar.php?user=" + encoded));

        // Fetched through the shared client, the server receives the query as written: a
        // space as "+", a "+" of the name as "%2B".
        (void)awaitTask(m_rig->api().get(*url));
        const FakeRequest request = server().requestsTo("/api/serve_avatar.php").last();
        // The query is read back fully encoded. A decoded comparison could hide a second round of
        // escaping by the HTTP client, such as "%2B" arriving as "%252B".
        QCOMPARE(request.query.query(QUrl::FullyEncoded), "user=" + encoded);
    }

    void avatarWithoutPeer()
    {
        // No peer and an empty peer both give no address, so callers never get a link with an
        // empty user parameter.
        QCOMPARE(ConversationRowNormalizer::avatarUrl(std::nullopt, base()), std::nullopt);
        QCOMPARE(ConversationRowNormalizer::avatarUrl(QString(), base()), std::nullopt);
    }

    // --- The published sidebar -----------------------------------------------------------

    void sortPinnedFirst()
    {
        const QList<Conversation> sorted = ConversationsRepository::sortPinnedFirst({
            conversation(1, false, 5000),
            conversation(2, false, std::nullopt),
            conversation(3, true, 1000),
            conversation(4, false, 9000),
            conversation(5, true, std::nullopt),
            conversation(6, true, 3000),
            conversation(7, false, std::nullopt),
        });
        // Pinned rows come first, each half by newest message, with rows lacking a time at the end
        // of their half: 6 (3000), 3 (1000), 5 (none), then 4 (9000), 1 (5000). Rows 2 and 7 both
        // lack a time and come out in the order they went in.
        QCOMPARE(idsOf(sorted), (QList<qint64>{6, 3, 5, 4, 1, 2, 7}));
    }

    void firstValuesComeFromTheCacheThenTheServer()
    {
        // The cached title differs from the server's, so each later check can tell which of the
        // two sources the published value came from.
        awaitTask(m_db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", kAna}, {"type", "dm"}, {"title", "Ana (cache)"}, {"last_msg_ts", 1000}})));
        sidebar().addDm("ana", "Ana", 1000);
        sidebar().addGroup(9, "Equipe", 2000);

        QSignalSpy spy(&repo(), &ConversationsRepository::conversationsChanged);
        QVERIFY(repo().watch().isEmpty()); // the cache has not answered yet
        sync();
        // Exactly one emission, holding only the cached row: the server's rows are not fetched
        // until refresh() is called.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(lastList(spy).size(), 1);
        QCOMPARE(lastList(spy).first().title, u"Ana (cache)"_qs);
        QCOMPARE(lastList(spy).first().peer, std::nullopt); // the peer is not known yet

        awaitTask(repo().refresh());
        sync();
        const QList<Conversation> list = lastList(spy);
        // The group's message at 2000 is newer than Ana's at 1000, so the group comes first. The
        // cached title has been replaced by the server's.
        QCOMPARE(idsOf(list), (QList<qint64>{9, kAna}));
        QCOMPARE(list[1].title, u"Ana"_qs);
        // A cached row stores only the id, from which the name cannot be read back. The refresh
        // supplies the peer, and the address changes with it to "dm:ana"; a group has no peer and
        // is addressed by its number.
        QCOMPARE(list[1].peer, std::optional<QString>("ana"));
        QCOMPARE(list[1].targetKey(), u"dm:ana"_qs);
        QCOMPARE(list[0].targetKey(), u"group:9"_qs);
        QCOMPARE(repo().peerFor(kAna), std::optional<QString>("ana"));
        QCOMPARE(repo().peerFor(9), std::nullopt);
        QCOMPARE(list, shown());
    }

    // A long sidebar shows its first rows in sidebar order before it has read them all; the
    // custom lists wait for every row, which their counts need.
    void longSidebarShowsItsFirstRowsFirst()
    {
        // One transaction holds all 150 rows. Times grow with the id, so newest first means 150
        // down to 2, while row 1 has the oldest time but is pinned. That makes it a row which a
        // partial read going by time alone would miss.
        awaitTask(m_db->transaction([](CacheOperations& ops) {
            for (qint64 c = 1; c <= 150; ++c)
                ops.conversations().upsert(CacheWriteMaps::conversation(
                    {{"id", c}, {"type", "group"}, {"title", QString::number(c)}, {"last_msg_ts", c * 1000}, {"is_pinned", c == 1}}));
        }));
        QSignalSpy lists(&repo(), &ConversationsRepository::conversationsUpdated);
        QSignalSpy customLists(&repo(), &ConversationsRepository::customListsChanged);
        repo().watch();
        // The two publications arrive through the event loop, so the check has to keep retrying
        // instead of calling sync() once.
        QTRY_COMPARE(lists.count(), 2);
        const QList<Conversation> first = lists.at(0).at(0).value<QList<Conversation>>();
        const QList<Conversation> every = lists.at(1).at(0).value<QList<Conversation>>();
        QCOMPARE(every.size(), 150);
        QCOMPARE(every.first().id, 1); // pinned, though its last message is the oldest
        QCOMPARE(every.at(1).id, 150);
        // The early part must be an exact prefix of the full list. Otherwise rows already on
        // screen would move or vanish when the rest arrives.
        QCOMPARE(idsOf(first), idsOf(every).mid(0, first.size()));
        QVERIFY2(first.size() < every.size(), qPrintable(QString::number(first.size())));
        QCOMPARE(customLists.count(), 1);
        QCOMPARE(shown(), every);
    }

    void refreshWritesEveryRow()
    {
        QJsonObject& ana = sidebar().addDm("ana", "Ana", 1000);
        // The preview is a system marker followed by JSON. It is cached from the server row, but
        // the published conversation has to carry readable text, which is checked further down.
        ana.insert("last_preview", R"(__SYS:call_log|{"est":"perdida"})");
        ana.insert("unread_count", 3);
        sidebar().addGroup(9, "Equipe", 2000).insert("avatar", "g.png");
        sidebar().addDm("bob", "Bob", 500).insert("is_archived", 1);
        // This row has neither peer nor id. It is expected to be cached under id 0 and not to
        // abort the refresh of the others.
        sidebar().rows.append(QJsonObject{{"type", "dm"}, {"title", "sem peer"}});

        refreshed();
        const std::optional<ConversationCacheRow> row = awaitTask(m_db->conversationById(kBob));
        QVERIFY(row);
        QCOMPARE(row->title, u"Bob"_qs);
        QVERIFY(row->isArchived);
        QCOMPARE(row->avatarUrl, std::optional<QString>(base() + "/api/serve_avatar.php?user=bob"));
        const std::optional<ConversationCacheRow> noPeer = awaitTask(m_db->conversationById(0));
        QVERIFY(noPeer);
        QCOMPARE(noPeer->avatarUrl, std::nullopt);
        // The group's bare file name is resolved before it is stored, so readers of the cache get
        // a complete address without knowing the server.
        QCOMPARE(awaitTask(m_db->conversationById(9))->avatarUrl, std::optional<QString>(base() + "/uploads/group_avatars/g.png"));

        const std::optional<Conversation> shownAna = find(shown(), kAna);
        QVERIFY(shownAna);
        QCOMPARE(shownAna->unreadCount, 3LL);
        QCOMPARE(shownAna->lastPreview, std::optional<QString>(u"📞 Ligação de voz · Perdida"_qs));
        QCOMPARE(shownAna->lastMessageAt, std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(1000)));
        // The four are Ana, the group, the archived Bob and the row without a peer. With no custom
        // list active, the filtered and the unfiltered list must agree, order included.
        QCOMPARE(shown().size(), 4); // archived ones are part of the sidebar's list
        QCOMPARE(idsOf(repo().allConversations()), idsOf(shown()));
    }

    void rowsTheServerDropsStayCached()
    {
        sidebar().addDm("ana", "Ana", 1000);
        sidebar().addDm("bob", "Bob", 2000);
        refreshed();
        sidebar().rows.removeFirst();
        refreshed();
        // The second fetch returns only Bob, yet Ana stays: a refresh updates and adds rows but
        // does not delete those the server left out. Her remembered peer survives too.
        QCOMPARE(idsOf(shown()), (QList<qint64>{kBob, kAna}));
        QCOMPARE(repo().peerFor(kAna), std::optional<QString>("ana"));
    }

    // --- Optimistic changes --------------------------------------------------------------

    void refusedPinIsRolledBack_data()
    {
        // Three ways to fail. A refusal gives the server's own error text. A 403 counts as failed
        // even though its body claims success, and gets a general message with the status. A 503
        // surfaces as HttpError instead of SidebarActionException.
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused") << FakeResponse::json(QJsonObject{{"success", false}, {"error", "Limite de fixadas."}})
                                 << "Limite de fixadas.";
        QTest::newRow("4xx claiming success") << FakeResponse::json(QJsonObject{{"success", true}}, 403)
                                              << "A ação da lista falhou (HTTP 403).";
        QTest::newRow("server error") << FakeResponse::json(QJsonObject{{"success", true}}, 503) << "HttpError";
    }
    void refusedPinIsRolledBack()
    {
        QFETCH(FakeResponse, response);
        QFETCH(QString, failure);
        sidebar().addDm("ana", "Ana", 1000);
        refreshed();
        const Conversation ana = *find(shown(), kAna);
        QVERIFY(!ana.isPinned);
        // Replaces the fake server's own handling of the action path with a fixed answer, so the
        // server state is left untouched by the request.
        server().handle(ConversationsApi::actionPath, FakeChatServer::replyWith(response));

        QSignalSpy spy(&repo(), &ConversationsRepository::conversationsChanged);
        // A QCoro task starts running when it is called and returns at its first suspension. The
        // optimistic publication is made before that point, so the spy already holds it here
        // without any event loop turning.
        QCoro::Task<> pin = repo().performSidebarAction(ana, "pin");
        // Shown pinned before the server has answered.
        QCOMPARE(spy.count(), 1);
        QVERIFY(find(lastList(spy), kAna)->isPinned);

        // The expected warning must be registered before the task is finished. Qt Test also fails
        // the test if the message never appears, so this checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Falha sidebar action pin em dm:ana\n  error: "));
        QString caught;
        try {
            awaitTask(std::move(pin));
        } catch (const SidebarActionException& e) {
            caught = e.message();
        } catch (const HttpError&) {
            caught = QStringLiteral("HttpError");
        }
        QCOMPARE(caught, failure);
        // One emission for the optimistic change and one for undoing it. After both, the list is
        // back to what the cache says.
        QCOMPARE(spy.count(), 2);
        QVERIFY(!find(lastList(spy), kAna)->isPinned);
        QVERIFY(!find(shown(), kAna)->isPinned);
        // The body has no list_id key when the caller gave no list; it is not sent as null.
        QCOMPARE(lastActionBody(), QByteArray(R"({"acao":"pin","alvo":"dm:ana"})"));
    }

    void rollbackRestoresTheEarlierOverride()
    {
        sidebar().addDm("ana", "Ana", 1000);
        refreshed();
        // This answer accepts the request but changes nothing in the fake sidebar, so the
        // favourite mark exists only as an override. That is what makes the later check
        // meaningful.
        server().handle(ConversationsApi::actionPath, FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", true}})));
        awaitTask(repo().performSidebarAction(*find(shown(), kAna), "favoritar"));
        QVERIFY(find(shown(), kAna)->isFavorite);

        server().handle(ConversationsApi::actionPath, FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", false}})));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Falha sidebar action archive em dm:ana"));
        // Archiving builds on the favourite override. Undoing it must put back the override as it
        // was before, because dropping the whole override would lose the accepted favourite as
        // well.
        QVERIFY_THROWS_EXCEPTION(SidebarActionException,
                                 awaitTask(repo().performSidebarAction(*find(shown(), kAna), "archive")));
        const Conversation ana = *find(shown(), kAna);
        QVERIFY(ana.isFavorite); // the favourite override that was there before stays
        QVERIFY(!ana.isArchived);
    }

    void acceptedActionStaysWithoutRefresh()
    {
        sidebar().addDm("ana", "Ana", 1000);
        refreshed();
        const int fetches = sidebarFetches();
        awaitTask(repo().performSidebarAction(*find(shown(), kAna), "silenciar"));
        QVERIFY(find(shown(), kAna)->isMuted);
        // The override has to be applied on every way of reading: the filtered list, the full list
        // and the lookup that ignores the filter.
        QVERIFY(find(repo().allConversations(), kAna)->isMuted);
        QVERIFY(repo().lookupIgnorandoFiltro(kAna)->isMuted);
        QCOMPARE(sidebarFetches(), fetches);
        QVERIFY(!awaitTask(m_db->conversationById(kAna))->isMuted); // only the override says so
        // The fake server's own handler did record the change, so the next refresh would bring the
        // mute back as a real column value.
        QVERIFY(sidebar().rowFor("dm:ana")->value("is_muted").toBool());
    }

    void refreshReplacesEveryOverride()
    {
        sidebar().addDm("ana", "Ana", 1000).insert("unread_count", 5);
        sidebar().addDm("bob", "Bob", 2000);
        refreshed();
        // The server accepts without changing anything it sends back.
        server().handle(ConversationsApi::actionPath, FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", true}})));
        awaitTask(repo().performSidebarAction(*find(shown(), kAna), "marcar_lida"));
        awaitTask(repo().performSidebarAction(*find(shown(), kBob), "pin"));
        // Both overrides now contradict the server's rows, which still say five unread and not
        // pinned.
        QCOMPARE(find(shown(), kAna)->unreadCount, 0LL);
        QVERIFY(find(shown(), kBob)->isPinned);

        // Three differs from the overridden 0 and from the earlier 5, so the check below proves
        // that the number came from this fetch.
        sidebar().rowFor("dm:ana")->insert("unread_count", 3);
        sidebar().rowFor("dm:ana")->insert("is_favorite", true);
        refreshed();
        const Conversation ana = *find(shown(), kAna);
        QCOMPARE(ana.unreadCount, 3LL);
        QVERIFY(ana.isFavorite);
        // Bob's pin was accepted but never appeared in the rows sent back. A successful refresh
        // takes the server's word, so the pin disappears.
        QVERIFY(!find(shown(), kBob)->isPinned);
    }

    void failedRefreshKeepsOverrides()
    {
        sidebar().addDm("ana", "Ana", 1000);
        refreshed();
        awaitTask(repo().performSidebarAction(*find(shown(), kAna), "pin"));
        // If any part of the fetched rows were applied, this would unpin Ana. The injected 403
        // makes the refresh fail as a whole, and her override has to survive it.
        sidebar().rowFor("dm:ana")->insert("is_pinned", false);
        server().injectFault(ConversationsApi::sidebarPath, {.status = 403});
        QTest::ignoreMessage(QtWarningMsg, "Falha ao atualizar sidebar de conversas\n  error: injected failure");
        QVERIFY_THROWS_EXCEPTION(SidebarActionException, awaitTask(repo().refresh()));
        QVERIFY(find(shown(), kAna)->isPinned);
    }

    void unreadMarks()
    {
        sidebar().addDm("ana", "Ana", 1000).insert("unread_count", 4);
        refreshed();
        // The count is hidden by the override only; the cached row still holds 4, which the next
        // step brings back.
        awaitTask(repo().performSidebarAction(*find(shown(), kAna), "marcar_lida"));
        QCOMPARE(find(shown(), kAna)->unreadCount, 0LL);
        QVERIFY(!find(shown(), kAna)->manualUnread);

        // Marking unread shows the cached count again, with the manual mark.
        awaitTask(repo().performSidebarAction(*find(shown(), kAna), "marcar_nao_lida"));
        QCOMPARE(find(shown(), kAna)->unreadCount, 4LL);
        QVERIFY(find(shown(), kAna)->manualUnread);
        QCOMPARE(lastActionBody(), QByteArray(R"({"acao":"marcar_nao_lida","alvo":"dm:ana"})"));
    }

    void otherActionsRefreshAfterSuccess()
    {
        sidebar().addGroup(9, "Equipe", 1000);
        const qint64 list = sidebar().addCustomList("Trabalho", {"group:9"});
        refreshed();
        QCOMPARE(repo().watchCustomLists().first().items().size(), 1);
        QSignalSpy spy(&repo(), &ConversationsRepository::conversationsChanged);
        const int fetches = sidebarFetches();

        // Changing a custom list's items is not applied optimistically, as pinning or muting is.
        // The repository sends the request and then fetches the sidebar once to learn the new
        // contents.
        awaitTask(repo().performSidebarAction(*find(shown(), 9), "custom_list_remove_item", list));
        QCOMPARE(lastActionBody(), QByteArray(R"({"acao":"custom_list_remove_item","alvo":"group:9","list_id":1})"));
        QCOMPARE(sidebarFetches(), fetches + 1);
        QCOMPARE(repo().watchCustomLists().first().items().size(), 0);

        // A failed refresh after an accepted request is only logged.
        sidebar().addCustomList("Outra");
        server().injectFault(ConversationsApi::sidebarPath, {.status = 502});
        // Two warnings are expected, one from refresh() itself and one from the action that called
        // it. The task must not throw here: the server has already accepted the change, and an
        // error would invite the caller to repeat it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Falha ao atualizar sidebar de conversas"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^refresh\\(\\) falhou após custom_list_add_item em group:9 \\(POST já confirmado\\)"));
        awaitTask(repo().performSidebarAction(*find(shown(), 9), "custom_list_add_item", list));

        // A refused one is passed on, nothing changes locally.
        server().clearFaults();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Falha sidebar action custom_list_add_item em group:9"));
        // List 99 does not exist on the server, so the request itself is refused. Unlike the
        // failed refresh above, this reaches the caller as an exception.
        QVERIFY_THROWS_EXCEPTION(SidebarActionException,
                                 awaitTask(repo().performSidebarAction(*find(shown(), 9), "custom_list_add_item", 99)));
    }

    // --- Read marks ------------------------------------------------------------------------

    void markReadIsOptimisticAndReachesCacheAndServer()
    {
        sidebar().addDm("ana", "Ana", 1000).insert("unread_count", 4);
        sidebar().rowFor("dm:ana")->insert("is_pinned", true);
        refreshed();
        // A fresh repository has no override yet: the flags come from the cache row.
        m_repo->dispose();
        m_repo = newRepository();
        repo().watch();
        sync();
        QSignalSpy spy(&repo(), &ConversationsRepository::conversationsChanged);
        QTest::ignoreMessage(QtWarningMsg, "markRead falhou (mantém otimista)\n  error: Conversa não encontrada.");
        QCoro::Task<> read = repo().markRead(kAna);
        QCOMPARE(spy.count(), 1);
        const Conversation ana = *find(lastList(spy), kAna);
        QCOMPARE(ana.unreadCount, 0LL);
        // The new override touches the read state only. The pin must be carried over from the
        // cached row, or marking as read would briefly show Ana unpinned.
        QVERIFY(ana.isPinned);
        QVERIFY(!ana.manualUnread);

        awaitTask(std::move(read));
        sync();
        // Unlike the sidebar actions, which leave the cache alone, markRead() also writes the zero
        // to the cached row. It does so even though the server refuses the request.
        QCOMPARE(awaitTask(m_db->conversationById(kAna))->unreadCount, 0LL);
        // This repository never learnt the peer and nothing in the cache names it: the
        // request goes out addressed by id, and the server's refusal is only logged.
        QCOMPARE(server().requestsTo(ConversationsApi::actionPath).last().json().value("alvo").toString(),
                 u"group:"_qs + QString::number(kAna));
    }

    void refusedMarkReadKeepsTheOptimisticState()
    {
        sidebar().addGroup(9, "Equipe", 1000).insert("unread_count", 4);
        refreshed();
        server().handle(ConversationsApi::actionPath, FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", false}})));
        // The status is 200 but the body says the action failed, so success is judged by both. The
        // failure ends in the log and awaitTask() returns normally.
        QTest::ignoreMessage(QtWarningMsg, "markRead falhou (mantém otimista)\n  error: A ação da lista falhou (HTTP 200).");
        awaitTask(repo().markRead(9));
        QCOMPARE(find(shown(), 9)->unreadCount, 0LL);
        QCOMPARE(lastActionBody(), QByteArray(R"({"acao":"marcar_lida","alvo":"group:9"})"));
    }

    // Once the cache holds the read, the optimistic count goes: a later message counts again.
    void readThenANewMessageCountsAgain()
    {
        sidebar().addDm("ana", "Ana", 1000).insert("unread_count", 4);
        refreshed();
        server().handle(ConversationsApi::actionPath, FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", true}})));
        awaitTask(repo().markRead(kAna));
        sync();
        QCOMPARE(find(shown(), kAna)->unreadCount, 0LL);

        // The arguments are the conversation, whether to count it as unread, message id, preview,
        // sender and time in milliseconds. The cached count goes from 0 to 1; an override still
        // forcing 0 would hide the new message.
        awaitTask(repo().applyIncomingMessage(kAna, true, 77, QStringLiteral("nova"), QStringLiteral("ana"), 5000));
        sync();
        QCOMPARE(find(shown(), kAna)->unreadCount, 1LL);
        QCOMPARE(find(shown(), kAna)->lastPreview, std::optional<QString>(u"nova"_qs));
    }

    void markReadFindsThePeer()
    {
        server().handle(ConversationsApi::actionPath, FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", true}})));
        // Marks a conversation read and returns the address the repository chose for it. Each call
        // below removes one more source of knowledge, from a remembered peer down to nothing at
        // all.
        const auto target = [this](qint64 id) {
            awaitTask(repo().markRead(id));
            return server().requestsTo(ConversationsApi::actionPath).last().json().value("alvo").toString();
        };

        // Remembered from a refresh.
        sidebar().addDm("ana", "Ana", 1000);
        refreshed();
        QCOMPARE(target(kAna), u"dm:ana"_qs);

        // A cached group row is never a direct conversation.
        awaitTask(
            m_db->upsertConversation(CacheWriteMaps::conversation({{"id", 12}, {"type", "group"}, {"title", "G"}})));
        // The message names a receiver, as one in a direct conversation would. The row's type must
        // be consulted first, or the group would be addressed as "dm:bia".
        awaitTask(m_db->insertMessage(CacheWriteMaps::message(message(1, 12, "bia", {{"receiver", "bia"}}))));
        QCOMPARE(target(12), u"group:12"_qs);

        // A cached direct conversation: the peer from its messages, the other party as sender.
        const qint64 bia = dmConversationId(u"bia");
        awaitTask(
            m_db->upsertConversation(CacheWriteMaps::conversation({{"id", bia}, {"type", "dm"}, {"title", "Bia"}})));
        // This message has no receiver, and its sender is not "eu", so the sender must be the
        // other party. The name found is then remembered for later calls.
        awaitTask(m_db->insertMessage(CacheWriteMaps::message(message(2, bia, "bia"))));
        QCOMPARE(target(bia), u"dm:bia"_qs);
        QCOMPARE(repo().peerFor(bia), std::optional<QString>("bia"));

        // No row, no messages: a contact whose direct conversation has this id.
        awaitTask(m_db->upsertContacts(CacheWriteMaps::contacts(
            QList<QVariantMap> {QVariantMap {{"id", 1}, {"owner_name", "eu"}, {"contact_name", "caio"}}})));
        // An id cannot be turned back into a name, so the contacts are tried the other way round:
        // the one whose computed conversation id equals the wanted id is the peer.
        QCOMPARE(target(kCaio), u"dm:caio"_qs);
        QCOMPARE(repo().peerFor(kCaio), std::optional<QString>("caio"));

        // Nothing known.
        QCOMPARE(target(kBob), u"group:"_qs + QString::number(kBob));
        // The group address is only a fallback. It must not be remembered as a peer, so that a
        // later source can still supply the real name.
        QCOMPARE(repo().peerFor(kBob), std::nullopt);
    }

    // --- Message traffic -------------------------------------------------------------------

    void incomingMessageMovesThePreview()
    {
        sidebar().addDm("ana", "Ana", 1000).insert("unread_count", 1);
        sidebar().addDm("bob", "Bob", 2000);
        refreshed();
        QSignalSpy spy(&repo(), &ConversationsRepository::conversationsChanged);
        awaitTask(repo().applyIncomingMessage(kAna, true, 55, QStringLiteral("novidade"), QStringLiteral("ana"), 3000));
        sync();
        const QList<Conversation> list = lastList(spy);
        // The message at 3000 is newer than Bob's at 2000, so Ana moves to the top, and her count
        // goes from 1 to 2.
        QCOMPARE(idsOf(list), (QList<qint64>{kAna, kBob}));
        QCOMPARE(list[0].lastPreview, std::optional<QString>("novidade"));
        QCOMPARE(list[0].unreadCount, 2LL);

        // An older message changes nothing.
        awaitTask(repo().applyIncomingMessage(kAna, true, 54, QStringLiteral("antiga"), QStringLiteral("ana"), 2500));
        sync();
        // Messages may arrive out of order. This one, at 2500, is older than the stored 3000 and
        // must not replace the newer preview.
        QCOMPARE(find(shown(), kAna)->lastPreview, std::optional<QString>("novidade"));
    }

    // Rows change one at a time: each is published alone and put in its place, and the list
    // stays in the order a full sort gives.
    void orderAfterChanges()
    {
        sidebar().addDm("ana", "Ana", 1000);
        sidebar().addDm("bob", "Bob", 2000);
        sidebar().addGroup(9, "Equipe", 3000);
        sidebar().addDm("caio", "Caio", 4000);
        refreshed();
        QCOMPARE(idsOf(shown()), (QList<qint64>{kCaio, 9, kBob, kAna}));
        QSignalSpy updates(&repo(), &ConversationsRepository::conversationsUpdated);
        // The signal's second argument describes what changed: whether the whole list was
        // replaced, which rows were added or altered, and which ids are gone. At least one update
        // must have been recorded.
        const auto lastDelta = [&updates] { return updates.last().at(1).value<ConversationsDelta>(); };
        // Rows are put in place one by one, so the result is checked against a complete sort of
        // the same rows, and the unfiltered list has to be in the same order too.
        const auto inSortedOrder = [this] {
            QList<Conversation> resorted = shown();
            sidebar_order::sort(resorted);
            return idsOf(resorted) == idsOf(shown()) && idsOf(shown()) == idsOf(repo().allConversations());
        };

        awaitTask(repo().applyIncomingMessage(kAna, false, 1, QStringLiteral("oi"), QStringLiteral("ana"), 5000));
        sync();
        QCOMPARE(idsOf(shown()), (QList<qint64>{kAna, kCaio, 9, kBob}));
        QCOMPARE(updates.count(), 1);
        QVERIFY(!lastDelta().whole);
        QCOMPARE(idsOf(lastDelta().upserted), (QList<qint64>{kAna}));
        QVERIFY(lastDelta().removed.isEmpty());
        QVERIFY(inSortedOrder());

        awaitTask(repo().performSidebarAction(*find(shown(), kBob), "pin"));
        // Bob has the oldest message but is the only pinned row, so he goes from last to first.
        // Only his row is reported as changed, although the others moved down.
        QCOMPARE(idsOf(shown()), (QList<qint64>{kBob, kAna, kCaio, 9}));
        QCOMPARE(idsOf(lastDelta().upserted), (QList<qint64>{kBob}));
        QVERIFY(inSortedOrder());

        awaitTask(m_db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", 77}, {"type", "group"}, {"title", "Nova"}, {"last_msg_ts", 3500}})));
        sync();
        // The new group's time of 3500 lies between Caio's 4000 and the 3000 of group 9, so it has
        // to be inserted in the middle.
        QCOMPARE(idsOf(shown()), (QList<qint64>{kBob, kAna, kCaio, 77, 9}));
        QCOMPARE(idsOf(lastDelta().upserted), (QList<qint64>{77}));
        QVERIFY(inSortedOrder());

        // A raw SQL statement does not tell the cache what it touches, so the changed table is
        // passed along for the watchers to be told.
        awaitTask(m_db->customStatement(QStringLiteral("DELETE FROM conversations_cache WHERE id = ?"), {kCaio},
                                        CacheTable::ConversationsCache));
        sync();
        QCOMPARE(idsOf(shown()), (QList<qint64>{kBob, kAna, 77, 9}));
        QVERIFY(lastDelta().upserted.isEmpty());
        QCOMPARE(lastDelta().removed, (QList<qint64>{kCaio}));
        QVERIFY(inSortedOrder());

        // A row written again as it was publishes nothing.
        const int before = int(updates.count());
        // Bob has nothing unread, so marking him read writes the same values again. The repository
        // must compare rows and stay silent.
        awaitTask(m_db->markConversationRead(kBob));
        sync();
        QCOMPARE(updates.count(), before);

        // A table emptied as a whole is read again as a whole.
        awaitTask(m_db->customStatement(QStringLiteral("DELETE FROM conversations_cache"), {}, CacheTable::ConversationsCache));
        sync();
        QVERIFY(shown().isEmpty());
        QVERIFY(lastDelta().whole);
    }

    void incomingMessageFailureIsSwallowed()
    {
        // Closing the database makes the cache operation fail. The awaited task must still end
        // normally, with the error visible only in the log.
        m_db->close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^applyIncomingMessage falhou\n  error: "));
        awaitTask(repo().applyIncomingMessage(kAna, true, 1, QStringLiteral("x"), std::nullopt, 1));
    }

    // --- Custom lists ----------------------------------------------------------------------

    void customListFilterAndCounts()
    {
        sidebar().addDm("caio", "Caio", 4000);
        sidebar().addDm("ana", "Ana", 3000);
        sidebar().addGroup(9, "Equipe", 2000);
        sidebar().addDm("bob", "Bob", 1000).insert("is_archived", true);
        sidebar().addGroup(10, "Fixado", 500).insert("is_pinned", true);
        // The list mixes the cases that matter for counting: Ana and group 9 count, Bob is
        // archived, and "dm:ghost" matches no conversation. Hence a count of 2 for four items.
        const qint64 work = sidebar().addCustomList("Trabalho", {"dm:ana", "dm:bob", "group:9", "dm:ghost"});
        const qint64 empty = sidebar().addCustomList("Vazia");

        QSignalSpy lists(&repo(), &ConversationsRepository::customListsChanged);
        QSignalSpy active(&repo(), &ConversationsRepository::activeCustomListIdChanged);
        QSignalSpy published(&repo(), &ConversationsRepository::conversationsChanged);
        refreshed();
        // As fetched, every count is 0; as published, the non-archived conversations count.
        QCOMPARE(repo().watchCustomLists().size(), 2);
        QCOMPARE(repo().watchCustomLists()[0].count(), 0LL);
        const QList<CustomList> counted = lists.last().at(0).value<QList<CustomList>>();
        QCOMPARE(counted[0].id(), work);
        QCOMPARE(counted[0].title(), u"Trabalho"_qs);
        QCOMPARE(counted[0].count(), 2LL);
        QCOMPARE(counted[1].count(), 0LL);
        // Group 10 has the oldest message but is pinned and so comes first. Archived Bob is sorted
        // by time like the rest.
        QCOMPARE(idsOf(shown()), (QList<qint64>{10, kCaio, kAna, 9, kBob}));

        repo().setActiveCustomListId(work);
        QCOMPARE(active.count(), 1);
        QCOMPARE(active.last().at(0).value<std::optional<qint64>>(), std::optional<qint64>(work));
        QCOMPARE(repo().watchActiveCustomListId(), std::optional<qint64>(work));
        // Archived conversations stay in the filtered list; pinned ones outside it go.
        QCOMPARE(idsOf(lastList(published)), (QList<qint64>{kAna, 9, kBob}));
        QCOMPARE(idsOf(shown()), (QList<qint64>{kAna, 9, kBob}));
        // Caio is hidden by the filter but must remain reachable by id, for callers that need a
        // conversation whatever list is selected.
        QCOMPARE(repo().lookupIgnorandoFiltro(kCaio)->title, u"Caio"_qs);
        QCOMPARE(repo().allConversations().size(), 5);

        const int before = int(published.count());
        repo().setActiveCustomListId(work); // the same value: nothing happens
        QCOMPARE(active.count(), 1);
        QCOMPARE(published.count(), before);

        // The filter follows optimistic changes: archiving keeps it listed, not counted.
        awaitTask(repo().performSidebarAction(*find(shown(), kAna), "archive"));
        QCOMPARE(idsOf(shown()), (QList<qint64>{kAna, 9, kBob}));
        // Archiving Ana lowers the published count from 2 to 1 at once, before any refresh, while
        // the filtered list above still shows her.
        QCOMPARE(lists.last().at(0).value<QList<CustomList>>()[0].count(), 1LL);

        // An existing list without items and an unknown list id behave differently: the first
        // shows nothing, the second is treated as no filter and shows all five.
        repo().setActiveCustomListId(empty);
        QVERIFY(lastList(published).isEmpty());
        repo().setActiveCustomListId(999); // no such list: no filter
        QCOMPARE(lastList(published).size(), 5);
        repo().setActiveCustomListId(std::nullopt);
        QCOMPARE(active.last().at(0).value<std::optional<qint64>>(), std::nullopt);
        QCOMPARE(lastList(published).size(), 5);
    }

    void listCountsFollowCacheChanges()
    {
        sidebar().addDm("ana", "Ana", 3000);
        sidebar().addGroup(9, "Equipe", 2000);
        sidebar().addDm("caio", "Caio", 1000);
        // Group 77 is listed before it exists, so that its later arrival has to raise the counts
        // of both lists.
        sidebar().addCustomList("Trabalho", {"dm:ana", "group:9", "group:77"});
        sidebar().addCustomList("Outra", {"group:9", "group:77"});
        QSignalSpy lists(&repo(), &ConversationsRepository::customListsChanged);
        refreshed();
        // The counts published, each checked against a count over every conversation.
        const auto counts = [this, &lists] {
            QList<qint64> out;
            for (const CustomList& list : lists.last().at(0).value<QList<CustomList>>()) {
                // Counts are kept up to date step by step, so each is checked against a full
                // recount. A mismatch adds an extra -1, which makes the comparison with the
                // expected numbers fail.
                out << list.count();
                if (list.count() != SidebarCustomLists::contarConversasDaLista(list, repo().allConversations()))
                    out << -1;
            }
            return out;
        };
        const auto write = [this](const QString& sql, const QVariantList& parameters) {
            awaitTask(m_db->customStatement(sql, parameters, CacheTable::ConversationsCache));
            sync();
        };
        QCOMPARE(counts(), (QList<qint64>{2, 1}));

        // Rows that stay as counted as they were publish no counts.
        const int before = int(lists.count());
        // Caio is in no custom list, and Ana is in one but was already counted. New messages
        // change neither membership nor the archived flag, so no counts are sent out.
        awaitTask(repo().applyIncomingMessage(kCaio, true, 1, QStringLiteral("oi"), QStringLiteral("caio"), 5000));
        awaitTask(repo().applyIncomingMessage(kAna, true, 2, QStringLiteral("oi"), QStringLiteral("ana"), 6000));
        sync();
        QCOMPARE(lists.count(), before);

        awaitTask(m_db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", 77}, {"type", "group"}, {"title", "Nova"}, {"last_msg_ts", 3500}})));
        sync();
        QCOMPARE(counts(), (QList<qint64>{3, 2}));
        write(QStringLiteral("UPDATE conversations_cache SET is_archived = 1 WHERE id = ?"), {77});
        QCOMPARE(counts(), (QList<qint64>{2, 1}));
        write(QStringLiteral("UPDATE conversations_cache SET is_archived = 0 WHERE id = ?"), {77});
        QCOMPARE(counts(), (QList<qint64>{3, 2}));
        // Removing group 77 and Ana leaves only group 9, which is in both lists: {3, 2} becomes
        // {1, 1}.
        write(QStringLiteral("DELETE FROM conversations_cache WHERE id IN (?, ?)"), {77, kAna});
        QCOMPARE(counts(), (QList<qint64>{1, 1}));
    }

    void refreshDropsAnActiveListThatIsGone()
    {
        sidebar().addDm("ana", "Ana", 3000);
        sidebar().addDm("bob", "Bob", 1000);
        const qint64 work = sidebar().addCustomList("Trabalho", {"dm:ana"});
        refreshed();
        repo().setActiveCustomListId(work);
        QCOMPARE(shown().size(), 1);

        QSignalSpy active(&repo(), &ConversationsRepository::activeCustomListIdChanged);
        QSignalSpy published(&repo(), &ConversationsRepository::conversationsChanged);
        // Only the server loses the list; the repository still has it selected. The refresh has to
        // clear the selection and say so once, or the sidebar would depend on a list that is gone.
        sidebar().customLists.clear();
        awaitTask(repo().refresh());
        QCOMPARE(active.count(), 1);
        QCOMPARE(active.last().at(0).value<std::optional<qint64>>(), std::nullopt);
        QCOMPARE(repo().watchActiveCustomListId(), std::nullopt);
        QCOMPARE(lastList(published).size(), 2);
    }

    void createCustomList()
    {
        sidebar().addCustomList("Antiga");
        refreshed();
        const std::optional<CustomList> created = awaitTask(repo().createCustomList("  Família  "));
        QVERIFY(created);
        // The existing list holds id 1, so the new one gets 2. The title is trimmed before it is
        // sent, as the request checked below shows.
        QCOMPARE(created->id(), 2LL);
        QCOMPARE(created->title(), u"Família"_qs);
        QCOMPARE(server().requestsTo(ConversationsApi::actionPath).last().json().value("titulo").toString(), u"Família"_qs);
        QCOMPARE(repo().watchCustomLists().size(), 2);

        // Refused: passed on, nothing refreshed.
        const int fetches = sidebarFetches();
        try {
            (void)awaitTask(repo().createCustomList("   "));
            QFAIL("a blank title was accepted");
        } catch (const SidebarActionException& e) {
            QCOMPARE(e.message(), u"Informe o nome da lista."_qs);
        }
        QCOMPARE(sidebarFetches(), fetches);

        // Created, but the sidebar cannot be read back: no list to give.
        server().injectFault(ConversationsApi::sidebarPath, {.status = 500});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Falha ao atualizar sidebar de conversas"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^refresh\\(\\) falhou após createCustomList\\( Nova \\) \\(POST já confirmado\\)"));
        // The list does exist on the server now, which the size of 3 below confirms, so the result
        // is nullopt and not an exception. An error here would suggest trying again and creating
        // it twice.
        QCOMPARE(awaitTask(repo().createCustomList(" Nova ")), std::nullopt);
        QCOMPARE(sidebar().customLists.size(), 3);
    }

    void deleteCustomList()
    {
        sidebar().addDm("ana", "Ana", 3000);
        sidebar().addDm("bob", "Bob", 1000);
        const qint64 work = sidebar().addCustomList("Trabalho", {"dm:ana"});
        const qint64 other = sidebar().addCustomList("Outra", {"dm:bob"});
        refreshed();
        repo().setActiveCustomListId(work);

        // Refused: nothing changes.
        QSignalSpy active(&repo(), &ConversationsRepository::activeCustomListIdChanged);
        // No list has id 77, so the server refuses. The selected list must stay selected, since
        // nothing was deleted.
        QVERIFY_THROWS_EXCEPTION(SidebarActionException, awaitTask(repo().deleteCustomList(77)));
        QCOMPARE(active.count(), 0);

        awaitTask(repo().deleteCustomList(other)); // not the active one
        QCOMPARE(active.count(), 0);
        QCOMPARE(repo().watchCustomLists().size(), 1);

        awaitTask(repo().deleteCustomList(work));
        // Deleting the selected list clears the selection with a single signal, and both
        // conversations are visible again.
        QCOMPARE(active.count(), 1);
        QCOMPARE(repo().watchActiveCustomListId(), std::nullopt);
        QCOMPARE(shown().size(), 2);
        QVERIFY(repo().watchCustomLists().isEmpty());
    }

    void addItemsReportsEachFailure()
    {
        sidebar().addDm("ana", "Ana", 1000);
        const qint64 list = sidebar().addCustomList("Trabalho");
        refreshed();
        // Fails two addresses in two different ways and accepts the others. It looks the list up
        // by the id in the request and uses the result directly, so the test must send the id of
        // an existing list.
        const FakeChatServer::Handler real = [](const FakeRequest& r, FakeServerState& s) {
            const QString alvo = r.json().value("alvo").toString();
            if (alvo == u"dm:bloqueado")
                return FakeResponse::json(QJsonObject{{"success", false}, {"error", " Conversa bloqueada. "}});
            if (alvo == u"dm:caiu")
                return FakeResponse::json(QJsonObject{{"error", "down"}}, 500);
            // Everything else as the server does it.
            s.sidebar.customList(r.json().value("list_id").toInteger())->items.append(alvo);
            return FakeResponse::json(QJsonObject{{"success", true}});
        };
        server().handle(ConversationsApi::actionPath, real);
        const int fetches = sidebarFetches();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Falha ao adicionar dm:bloqueado na pasta 1\n  error: "));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Falha ao adicionar dm:caiu na pasta 1\n  error: "));
        const AddItemsResult result =
            awaitTask(repo().addItemsToCustomList(list, {"dm:ana", "dm:bloqueado", "group:9", "dm:caiu"}));
        // Each item is sent by itself, and a failure does not stop the ones after it: group:9
        // follows a refused item and is still added.
        QCOMPARE(result.added, 2);
        QCOMPARE(result.total(), 4);
        QVERIFY(!result.allOk());
        // Failures keep the order of the request. A refusal carries the server's text, trimmed; a
        // 500 gives a general connection message instead of the body's "down".
        QCOMPARE(result.failures, (QList<AddItemFailure>{{"dm:bloqueado", "Conversa bloqueada."}, {"dm:caiu", "Falha de conexão."}}));
        // One fetch serves the whole batch, not one for each item added.
        QCOMPARE(sidebarFetches(), fetches + 1);
        QCOMPARE(repo().watchCustomLists().first().items(), (QStringList{"dm:ana", "group:9"}));

        // Nothing to add: nothing sent, nothing refreshed.
        const qsizetype posts = server().requestsTo(ConversationsApi::actionPath).size();
        const AddItemsResult none = awaitTask(repo().addItemsToCustomList(list, {}));
        QCOMPARE(none.total(), 0);
        QVERIFY(none.allOk());
        QCOMPARE(server().requestsTo(ConversationsApi::actionPath).size(), posts);
        QCOMPARE(sidebarFetches(), fetches + 1);
    }

    // --- Life cycle ------------------------------------------------------------------------

    void disposeEndsTheStreams()
    {
        sidebar().addDm("ana", "Ana", 1000);
        repo().watch();
        QSignalSpy closed(&repo(), &ConversationsRepository::closed);
        QSignalSpy published(&repo(), &ConversationsRepository::conversationsChanged);
        QSignalSpy lists(&repo(), &ConversationsRepository::customListsChanged);
        QCoro::Task<> pending = repo().refresh();
        // The refresh has started but not finished, so its result arrives at a repository that is
        // already disposed. The second call has to be harmless: closed is still emitted only once.
        repo().dispose();
        repo().dispose();
        QCOMPARE(closed.count(), 1);
        QVERIFY(repo().isDisposed());

        // An operation in flight still finishes; it publishes and writes nothing.
        awaitTask(std::move(pending));
        sync();
        // Choosing a list after disposal must not publish either, which the counts of 0 below
        // cover together with the finished refresh.
        repo().setActiveCustomListId(5);
        QCOMPARE(published.count(), 0);
        QCOMPARE(lists.count(), 0);
        QVERIFY(!awaitTask(m_db->conversationById(kAna)));
    }

    void operationsKeepTheRepositoryAlive()
    {
        sidebar().addDm("ana", "Ana", 1000);
        // A weak pointer watches the repository without keeping it alive, so it shows exactly when
        // the last owner lets go.
        std::weak_ptr<ConversationsRepository> weak = m_repo;
        QCoro::Task<> pending = repo().refresh();
        m_repo->dispose();
        m_repo.reset();
        // The test has given up its only owning pointer, so the running refresh must hold one
        // itself. Without it, the task would resume on a destroyed object. Once the task ends,
        // that reference goes too.
        QVERIFY(!weak.expired());
        awaitTask(std::move(pending));
        QVERIFY(weak.expired());
        m_repo = newRepository(); // for cleanup
    }
};

// Supplies the program's main function for this class. Since the Q_OBJECT class is declared in a
// .cpp and not in a header, its generated moc code has to be included at the end, after the class
// is complete.
KOVA_TEST_GUILESS_MAIN(TestConversationsRepository)
#include "tst_conversations_repository.moc"
