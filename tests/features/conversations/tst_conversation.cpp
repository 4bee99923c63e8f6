/*
 * Checks how conversation rows and custom lists are built from JSON, compared, hashed and turned
 * into text. JSON literals go through two small parsing helpers, then into the fromJson functions,
 * and the results are compared field by field. A shared direct-message fixture feeds the key and
 * equality tests. Slots ending in _data fill a table, and the slot of the same name runs once per
 * row, so column names and types must match between the two. The tests share no mutable state and
 * can run in any order.
 */
#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/conversation_preview.h"
#include "features/conversations/domain/custom_list.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>


namespace {

// A parse error gives a null document, whose object() is empty. A typo in a row literal therefore
// looks like a row without keys, not like a parse failure.
QJsonObject obj(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// A JSON document needs an array or object at its root, so the value is wrapped in brackets and
// taken back out. This lets a bare "x" or null be passed in.
QJsonValue val(const QByteArray& json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

// Returns a fresh value on each call, so a test can change its copy freely. The equality test
// relies on unreadCount being 2 here, because it uses 3 as the differing value.
Conversation dm()
{
    Conversation c;
    c.id = 440920331;
    c.type = ConversationType::dm;
    c.title = u"Ana"_qs;
    c.peer = u"ana"_qs;
    c.unreadCount = 2;
    return c;
}

} // namespace

class ConversationTest : public QObject {
    Q_OBJECT

private slots:
    // Matching is case-sensitive and falls back to dm: "Group" and "channel" both become direct
    // messages. The two text forms also differ, one carrying the "ConversationType." prefix and
    // the other giving the bare name.
    void conversationType()
    {
        QCOMPARE(conversationTypeFromText(u"group"), ConversationType::group);
        QCOMPARE(conversationTypeFromText(u"dm"), ConversationType::dm);
        QCOMPARE(conversationTypeFromText(u"Group"), ConversationType::dm);
        QCOMPARE(conversationTypeFromText(u"channel"), ConversationType::dm);
        QCOMPARE(textForm(ConversationType::group), u"ConversationType.group"_qs);
        QCOMPARE(conversationTypeName(ConversationType::dm), u"dm"_qs);
    }

    // A direct message is keyed by its peer and a group by its id. Without a peer the key is just
    // "dm:"; the id 440920331 is not used in its place.
    void targetKey()
    {
        QCOMPARE(dm().targetKey(), u"dm:ana"_qs);
        Conversation unknown = dm();
        unknown.peer.reset();
        QCOMPARE(unknown.targetKey(), u"dm:"_qs);
        Conversation group;
        group.id = 17;
        group.type = ConversationType::group;
        QCOMPARE(group.targetKey(), u"group:17"_qs);
    }

    // The five flags take no part in equality, so they must stay out of qHash too: equal values
    // with different hashes would break lookups in hashed containers.
    void equalityIgnoresFlags()
    {
        const Conversation a = dm();
        Conversation b = a;
        b.isPinned = true;
        b.isArchived = true;
        b.isFavorite = true;
        b.manualUnread = true;
        b.isMuted = true;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));

        // Each copy differs from the original in one field, so a failing line points at the field
        // that equality stopped comparing.
        Conversation c = a;
        c.unreadCount = 3;
        QVERIFY(!(a == c));
        Conversation d = a;
        d.lastPreview = u"x"_qs;
        QVERIFY(!(a == d));
        Conversation e = a;
        e.peer.reset();
        QVERIFY(!(a == e));
    }

    // Flags of a conversation row are read leniently.
    void lenientFlags_data()
    {
        // The value column holds raw JSON, which is why the text rows carry their own quotes.
        // Numbers are true when nonzero, while text must match an accepted word: number 2 is true
        // but text "2" is false. Case is ignored, blanks are not trimmed, and null, lists and
        // objects read as false.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("2") << QByteArray("2") << true;
        QTest::newRow("-1") << QByteArray("-1") << true;
        // Guards against converting to an integer before the test, which would turn 0.5 into 0 and
        // the flag into false.
        QTest::newRow("0.5") << QByteArray("0.5") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("text 1") << QByteArray("\"1\"") << true;
        QTest::newRow("text TRUE") << QByteArray("\"TRUE\"") << true;
        QTest::newRow("text Yes") << QByteArray("\"Yes\"") << true;
        QTest::newRow("text 0") << QByteArray("\"0\"") << false;
        QTest::newRow("text 2") << QByteArray("\"2\"") << false;
        QTest::newRow("text with blank") << QByteArray("\" true\"") << false;
        QTest::newRow("text sim") << QByteArray("\"sim\"") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("list") << QByteArray("[1]") << false;
        QTest::newRow("object") << QByteArray("{\"a\":1}") << false;
    }
    void lenientFlags()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        for (const char* key : {"is_pinned", "is_archived", "is_favorite", "manual_unread", "is_muted"}) {
            // Builds a row with a single key, such as {"is_pinned":2}, so each flag is read
            // without help from the others.
            const Conversation c = Conversation::fromJson(obj("{\"" + QByteArray(key) + "\":" + value + "}"));
            // The last branch catches whatever is left. A key added to the loop without its own
            // branch here would be checked against isMuted.
            const bool actual = QByteArray(key) == "is_pinned" ? c.isPinned
                : QByteArray(key) == "is_archived"             ? c.isArchived
                : QByteArray(key) == "is_favorite"             ? c.isFavorite
                : QByteArray(key) == "manual_unread"           ? c.manualUnread
                                                               : c.isMuted;
            QVERIFY2(actual == expected, key);
        }
        QVERIFY(!Conversation::fromJson(QJsonObject()).isPinned);
    }

    void fromJsonRow()
    {
        // In a raw string the \/ sequences reach the JSON parser unchanged and are decoded there
        // to plain slashes, as the expected avatar URL shows. The flags deliberately mix numbers,
        // text and booleans.
        QJsonObject row = obj(R"({"id": 440920331, "type": "dm", "title": "Ana", "avatar_url": "https:\/\/h/api/serve_avatar.php?user=ana","cover_url": "x", "last_msg_id": 9, "last_msg_ts": 1700000000000, "last_msg_sender": "ana","unread_count": 4, "permissions": null, "is_pinned": 1, "is_archived": 0,"is_favorite": "yes", "manual_unread": false, "is_muted": "1"})");
        // Inserted separately because the preview is itself text containing JSON quotes, which
        // would need escaping inside the row literal.
        row.insert(u"last_preview"_qs, uR"(__SYS:call_log|{"est":"perdida"})"_qs);
        const Conversation c = Conversation::fromJson(row, u"ana"_qs);
        QCOMPARE(c.id, qint64(440920331));
        QCOMPARE(c.type, ConversationType::dm);
        QCOMPARE(c.title, u"Ana"_qs);
        QCOMPARE(c.peer, std::optional<QString>(u"ana"_qs));
        QCOMPARE(c.avatarUrl, std::optional<QString>(u"https://h/api/serve_avatar.php?user=ana"_qs));
        QCOMPARE(c.lastMessageAt, std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::LocalTime)));
        QCOMPARE(c.lastMsgSender, std::optional<QString>(u"ana"_qs));
        // The preview is already formatted during parsing, so the field holds display text and not
        // the raw marker. With no "modo" given, the call is shown as a voice call.
        QCOMPARE(c.lastPreview, std::optional<QString>(u"📞 Ligação de voz · Perdida"_qs));
        QCOMPARE(c.unreadCount, qint64(4));
        QVERIFY(c.isPinned);
        QVERIFY(!c.isArchived);
        QVERIFY(c.isFavorite);
        QVERIFY(!c.manualUnread);
        QVERIFY(c.isMuted);
        QCOMPARE(c.targetKey(), u"dm:ana"_qs);
    }

    void fromJsonGroupAndDefaults()
    {
        // The peer argument is dropped for a group, leaving peer unset and the key built from id
        // 17.
        const Conversation g = Conversation::fromJson(obj(R"({"id": 17, "type": "group", "title": "Equipe"})"), u"ignored"_qs);
        QCOMPARE(g.type, ConversationType::group);
        QCOMPARE(g.peer, std::nullopt);
        QCOMPARE(g.targetKey(), u"group:17"_qs);
        QCOMPARE(g.lastMessageAt, std::nullopt);
        QCOMPARE(g.lastPreview, std::nullopt);
        QCOMPARE(g.unreadCount, qint64(0));

        // This number still fits in 64 bits but lies beyond the dates accepted, so the time is
        // left unset. A timestamp sent as text is converted like a number.
        QCOMPARE(Conversation::fromJson(obj(R"({"last_msg_ts": 9000000000000000000})")).lastMessageAt, std::nullopt);
        QCOMPARE(Conversation::fromJson(obj(R"({"last_msg_ts": "1700000000000"})")).lastMessageAt,
                 std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::LocalTime)));

        const Conversation empty = Conversation::fromJson(QJsonObject());
        QCOMPARE(empty.type, ConversationType::dm);
        QCOMPARE(empty.title, QString());
        QCOMPARE(empty.targetKey(), u"dm:"_qs);
    }

    void preview_data()
    {
        // Absent and empty are separate cases: no preview stays unset, while an empty one stays a
        // set, empty string.
        QTest::addColumn<std::optional<QString>>("preview");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("absent") << none << none;
        QTest::newRow("empty") << std::optional<QString>(QString()) << std::optional<QString>(QString());
        QTest::newRow("plain text") << std::optional<QString>(u" olá "_qs) << std::optional<QString>(u" olá "_qs);
        // A finished call shows its duration in place of a status: 75 seconds is 1 minute and 15
        // seconds, hence 1:15.
        QTest::newRow("call log")
            << std::optional<QString>(uR"(__SYS:call_log|{"modo":"video","est":"encerrada","dur":75})"_qs)
            << std::optional<QString>(u"📹 Chamada de vídeo · 1:15"_qs);
        QTest::newRow("broken call log stays raw")
            << std::optional<QString>(u"__SYS:call_log|{oops"_qs) << std::optional<QString>(u"__SYS:call_log|{oops"_qs);
        QTest::newRow("member added")
            << std::optional<QString>(u"__SYS:member_added|Ana entrou"_qs) << std::optional<QString>(u"Ana entrou"_qs);
        QTest::newRow("group created")
            << std::optional<QString>(u"__SYS:group_created|Grupo criado"_qs) << std::optional<QString>(u"Grupo criado"_qs);
    }
    void preview()
    {
        QFETCH(std::optional<QString>, preview);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(conversationPreview(preview), expected);
    }

    void customListFromJson_data()
    {
        // Rows that must not parse still need a value in every column, but their id, title and
        // items are fillers that are never compared.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << QByteArray(R"({"id":3,"title":"Trabalho","items":["dm:ana","group:7"]})")
                               << true << qint64(3) << u"Trabalho"_qs << QStringList{u"dm:ana"_qs, u"group:7"_qs};
        // Items are trimmed before duplicates are dropped, so " dm:ana " merges with "dm:ana".
        // Blank, empty and null entries vanish, leaving two of the six.
        QTest::newRow("repeats, blanks, empties and nulls")
            << QByteArray(R"({"id":3,"title":"T","items":["dm:ana"," dm:ana ","",null,"  ","group:7"]})")
            << true << qint64(3) << u"T"_qs << QStringList{u"dm:ana"_qs, u"group:7"_qs};
        QTest::newRow("numeric items as text") << QByteArray(R"({"id":3,"items":[7, 7.5]})")
                                               << true << qint64(3) << QString() << QStringList{u"7"_qs, u"7.5"_qs};
        QTest::newRow("id as text") << QByteArray(R"({"id":"12","title":"x"})") << true << qint64(12) << u"x"_qs << QStringList{};
        // An id of 4.9 is cut to 4, unlike items, where 7.5 is kept in full as text.
        QTest::newRow("id real truncated") << QByteArray(R"({"id":4.9})") << true << qint64(4) << QString() << QStringList{};
        QTest::newRow("items not an array") << QByteArray(R"({"id":1,"items":"dm:ana"})") << true << qint64(1) << QString() << QStringList{};
        QTest::newRow("non-ASCII title kept") << QByteArray(R"({"id":1,"title":"Família 👪"})")
                                              << true << qint64(1) << u"Família 👪"_qs << QStringList{};
        QTest::newRow("title cleaned of NUL") << QByteArray(R"({"id":1,"title":"a\u0000b"})") << true << qint64(1) << u"ab"_qs << QStringList{};
        // An id must be a positive number; zero, negative, unreadable or missing ids reject the
        // whole list, even when a title is present.
        QTest::newRow("id 0") << QByteArray(R"({"id":0})") << false << qint64(0) << QString() << QStringList{};
        QTest::newRow("id negative") << QByteArray(R"({"id":-2})") << false << qint64(0) << QString() << QStringList{};
        QTest::newRow("id not a number") << QByteArray(R"({"id":"abc"})") << false << qint64(0) << QString() << QStringList{};
        QTest::newRow("no id") << QByteArray(R"({"title":"x"})") << false << qint64(0) << QString() << QStringList{};
    }
    void customListFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, parses);
        const std::optional<CustomList> list = CustomList::fromJson(obj(json));
        QCOMPARE(list.has_value(), parses);
        // Must come before the dereferences below, since the optional is empty for rejected input.
        if (!parses)
            return;
        QTEST(list->id(), "id");
        QTEST(list->title(), "title");
        QTEST(list->items(), "items");
        // The count is not derived from the items: a list parsed with two items still starts at 0.
        QCOMPARE(list->count(), qint64(0));
    }

    void customListFromNonObjects()
    {
        QVERIFY(!CustomList::fromJson(val("[1]")));
        QVERIFY(!CustomList::fromJson(val("\"x\"")));
        QVERIFY(!CustomList::fromJson(val("null")));
        QVERIFY(!CustomList::fromJson(QJsonValue()));
    }

    // Items compare as a set, so order matters neither for equality nor for the hash. comContagem
    // returns a changed copy and leaves the original at 0, and the count is ignored by equality.
    void customListValue()
    {
        const CustomList a(3, u"Trabalho"_qs, {u"dm:ana"_qs, u"group:7"_qs});
        const CustomList reordered(3, u"Trabalho"_qs, {u"group:7"_qs, u"dm:ana"_qs});
        QCOMPARE(a, reordered);
        QCOMPARE(qHash(a), qHash(reordered));
        QCOMPARE(a.comContagem(5), a);
        QCOMPARE(a.comContagem(5).count(), qint64(5));
        QCOMPARE(a.count(), qint64(0));
        QVERIFY(!(a == CustomList(3, u"Trabalho"_qs, {u"dm:ana"_qs})));
        QVERIFY(!(a == CustomList(3, u"Trabalho"_qs, {u"dm:ana"_qs, u"group:8"_qs})));
        QVERIFY(!(a == CustomList(4, u"Trabalho"_qs, {u"dm:ana"_qs, u"group:7"_qs})));
        QVERIFY(!(a == CustomList(3, u"trabalho"_qs, {u"dm:ana"_qs, u"group:7"_qs})));
        QCOMPARE(a.toString(), u"CustomList(id: 3, title: Trabalho, items: 2)"_qs);
        // Placeholders in a title must survive literally. Chained arg() calls would treat the %1
        // and %2 from the title as slots for later values.
        QCOMPARE(CustomList(1, u"%1 %2"_qs, {}).toString(), u"CustomList(id: 1, title: %1 %2, items: 0)"_qs);
    }
};

KOVA_TEST_APPLESS_MAIN(ConversationTest)
#include "tst_conversation.moc"
