/*
 * Writes message, conversation, contact and sync-state rows to a local SQLite cache through
 * AppDatabase, then reads them back to pin down defaults, ordering, conversions and refusals.
 * Inputs start as loose maps, pass through CacheWriteMaps into typed writes, and run as tasks that
 * awaitTask waits for. The tests that touch the database build their own TestCache, so no rows
 * carry over from one test to the next. Its clock starts at kNow and moves only when a test
 * advances it, which makes time defaults exact. Functions ending in _data supply the table of
 * cases for the test of the same name.
 */
#include "data/local/app_database.h"
#include "data/local/invalid_data_exception.h"
#include "data/local/stores/cache_write_maps.h"
#include "support/harness/test_cache.h"
#include "support/harness/failure_of.h"
#include "support/harness/test_main.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTest>

using Map = QVariantMap;

Q_DECLARE_METATYPE(Map)

namespace {

// Rows written without a usable time are expected to carry exactly this value. It is also far
// above the seconds threshold, so given as a message timestamp it is stored unscaled.
const qint64 kNow = 1'700'000'000'000; // FakeClock's start, in milliseconds

// Builds the smallest ordinary message: conversation 7, sender "ana", type "text". It sets no
// status and no optional column, so a test that depends on one of those must pass it in `extra`.
// To test an absent base key, the caller has to remove it from the result.
Map message(qint64 id, Map extra = {})
{
    Map m{{"id", id}, {"conversation_id", 7}, {"sender", "ana"}, {"msg_type", "text"}, {"timestamp", 1'700'000'000'000LL}};
    // QVariantMap::insert replaces an existing key, so `extra` wins over the base values:
    // message(1, {{"sender", "bia"}}) holds one sender, "bia".
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

/// A full message row, every optional column set.
Map fullMessage(qint64 id)
{
    // The values differ from the column defaults the tests expect, such as "delivered" against
    // "sent" and true against false. That way a column that was reset can be told from one that
    // was kept.
    return message(id, {{"receiver", "bia"},
                        {"local_path", "/tmp/a.jpg"},
                        {"reply_to_id", 3},
                        {"reply_missing", true},
                        {"reply_source_conversation_id", 8},
                        {"forwarded_from", "caio"},
                        {"forwarded_from_display_name", "Caio"},
                        {"caption", "legenda"},
                        {"message", "oi"},
                        {"file_name", "a.jpg"},
                        {"file_mime", "image/jpeg"},
                        {"file_size", 100},
                        {"audio_duration", 4},
                        {"is_read", 1},
                        {"audio_played", true},
                        {"client_nonce", "n-1"},
                        {"integration_payload", "{\"a\":1}"},
                        {"link_preview", "{\"url\":\"x\"}"},
                        {"edited_from_id", 2},
                        {"status", "delivered"},
                        {"my_reaction", "👍"},
                        {"reactions", "[{\"emoji\":\"👍\",\"count\":1}]"},
                        {"is_favorite", true}});
}

// A variant that is valid but null. Put in a map it means "key present, value null", which the
// write rules treat differently from a missing key: for a stored message a missing status is kept,
// while a null one becomes "sent".
QVariant null() { return QVariant::fromValue(nullptr); }

/// The row's fields that `expected` names, as JSON values.
QJsonObject subset(const QJsonObject& row, const QJsonObject& expected)
{
    // A key that the row's JSON lacks gives an undefined value, and inserting undefined into a
    // QJsonObject leaves the key out. A misspelled or missing field therefore fails the
    // comparison, even when the expected value is null.
    QJsonObject out;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        out.insert(it.key(), row.value(it.key()));
    return out;
}

// Gives the rank that the expected results of the bump cases are computed from: "queued" is -1,
// "sending" 0, "sent" 1, "delivered" 2 and "read" 3. "failed" also comes out as 1, so callers must
// handle it before they compare ranks.
int statusRankForTest(const QString& s)
{
    static const QStringList order{"queued", "sending", "sent", "delivered", "read"};
    const int i = int(order.indexOf(s));
    return i < 0 ? 1 : i - 1; // a name outside the order counts as "sent"
}

} // namespace

// QTest runs the private slots in the order they are declared. The class has no fields, so a slot
// cannot lean on what an earlier one left behind.
class TestCacheOperations : public QObject {
    Q_OBJECT

private slots:
    void insertMessage_data();
    void insertMessage();
    void insertMessageRefusesWrongKinds_data();
    void insertMessageRefusesWrongKinds();
    void insertMessageWithoutIdGetsTheNextRowId();
    void bumpMessageStatus_data();
    void bumpMessageStatus();
    void overlappingBumpsEndAtTheHigherStatus();
    void setMessageStatusOverwrites();
    void markStaleSendingAsFailed();
    void queuedMessagesAndDeletes();
    void messagesByIds();
    void messagesPagesByKey();
    void messagesPagesOfEverySize();
    void pageTextsWhateverRepeats();
    void mentionCandidates();
    void contagemDeEnvios();
    void dmPeerForConversation();
    void upsertConversation();
    void applyIncomingMessage();
    void conversationsOrder();
    void contacts();
    void syncState();
    void clearOfflineData();
    void transactionsAreAllOrNothing();
    void rowsOfEveryShapeInOneTransaction();
    void aTransactionRefusedAtItsStartLeavesTheNextOneWorking();
    void customStatements();
    void pagesReadAfterMoreStatementsThanAreKept_data();
    void pagesReadAfterMoreStatementsThanAreKept();
    void readDbBool_data();
    void readDbBool();
    void parseTsMillis_data();
    void parseTsMillis();
};

// In each case `input` is written over `stored`, and only the columns named in `expected` are
// compared. An empty `stored` means the row is new, which is how the cases tell a default from a
// kept value.
void TestCacheOperations::insertMessage_data()
{
    QTest::addColumn<Map>("stored");   // written first, when not empty
    QTest::addColumn<Map>("input");
    QTest::addColumn<QJsonObject>("expected");

    const Map none;
    const auto ts = [](const QVariant& v) { return message(1, {{"timestamp", v}}); };
    // The seconds/milliseconds threshold.
    QTest::newRow("seconds") << none << ts(1'700'000'000LL) << QJsonObject{{"timestamp", 1'700'000'000'000LL}};
    QTest::newRow("milliseconds") << none << ts(1'700'000'000'000LL) << QJsonObject{{"timestamp", 1'700'000'000'000LL}};
    // Numbers below 10,000,000,000 are taken as seconds and multiplied by 1,000, so 9,999,999,999
    // becomes 9,999,999,999,000. The next integer up is already milliseconds and is stored as it
    // is.
    QTest::newRow("just below the threshold") << none << ts(9'999'999'999LL) << QJsonObject{{"timestamp", 9'999'999'999'000LL}};
    QTest::newRow("at the threshold") << none << ts(10'000'000'000LL) << QJsonObject{{"timestamp", 10'000'000'000LL}};
    QTest::newRow("zero") << none << ts(0) << QJsonObject{{"timestamp", 0}};
    // The threshold looks at the signed value, so a negative number lies below it and is scaled as
    // seconds: -5 becomes -5000.
    QTest::newRow("negative") << none << ts(-5) << QJsonObject{{"timestamp", -5000}};
    QTest::newRow("iso text") << none << ts("2024-05-01T10:00:00Z") << QJsonObject{{"timestamp", 1'714'557'600'000LL}};
    // A space may stand in place of the "T", and the offset is applied: 12:00:00.5 at +02:00 is
    // 10:00:00.5 UTC, half a second after the case above.
    QTest::newRow("iso text with offset") << none << ts("2024-05-01 12:00:00.5+02:00")
                                          << QJsonObject{{"timestamp", 1'714'557'600'500LL}};
    // Text that is no date does not fail the write. The time comes from the clock instead, as it
    // does for null.
    QTest::newRow("unparsable text") << none << ts("ontem") << QJsonObject{{"timestamp", kNow}};
    QTest::newRow("real number") << none << ts(1'700'000'000.5) << QJsonObject{{"timestamp", kNow}};
    QTest::newRow("null time") << none << ts(null()) << QJsonObject{{"timestamp", kNow}};

    // Time and type from the stored row when the map leaves them out.
    Map noTimeNoType = message(1, {{"message", "editada"}});
    // message() fills in both keys, so they have to be taken out to get a map that says nothing
    // about time or type.
    noTimeNoType.remove("timestamp");
    noTimeNoType.remove("msg_type");
    // The stored time and type differ from both the clock and the "text" default, so the result
    // shows that they came from the old row.
    QTest::newRow("keeps stored time and type")
        << message(1, {{"msg_type", "image"}, {"timestamp", 5'000'000'000'000LL}}) << noTimeNoType
        << QJsonObject{{"timestamp", 5'000'000'000'000LL}, {"msgType", "image"}, {"body", "editada"}};
    // The same map with no row to fall back on: the time comes from the clock and the type becomes
    // "text".
    QTest::newRow("new row without time or type") << none << noTimeNoType
                                                  << QJsonObject{{"timestamp", kNow}, {"msgType", "text"}};
    // A null type is not the same as a missing one. It replaces the stored "audio" with the
    // default "text" instead of keeping it.
    QTest::newRow("null type") << message(1, {{"msg_type", "audio"}}) << message(1, {{"msg_type", null()}})
                               << QJsonObject{{"msgType", "text"}};

    // "Always" columns are rewritten (cleared when missing), "when present" ones are kept.
    Map bare = message(1);
    // Of the optional columns, six are rewritten by every insert even when the map does not name
    // them: own reaction, reactions, read flag, nonce, integration payload and edited-from id. A
    // caller that updates one field must pass these along or lose them. The rest keep what
    // `fullMessage` stored.
    QTest::newRow("always and when-present columns")
        << fullMessage(1) << bare
        << QJsonObject{{"myReaction", QJsonValue::Null},   {"reactionsJson", QJsonValue::Null},
                       {"isRead", false},                  {"clientNonce", QJsonValue::Null},
                       {"integrationPayload", QJsonValue::Null}, {"editedFromId", QJsonValue::Null},
                       {"caption", "legenda"},             {"body", "oi"},
                       {"receiver", "bia"},                {"localPath", "/tmp/a.jpg"},
                       {"status", "delivered"},            {"replyToId", 3},
                       {"replyMissing", true},             {"replySourceConversationId", 8},
                       {"forwardedFrom", "caio"},          {"forwardedFromDisplayName", "Caio"},
                       {"fileName", "a.jpg"},              {"fileMime", "image/jpeg"},
                       {"fileSize", 100},                  {"audioDuration", 4},
                       {"audioPlayed", true},              {"linkPreview", "{\"url\":\"x\"}"},
                       {"isFavorite", true}};
    // Null clears nullable columns to null, but the two flags, which have no null state here,
    // become false. local_path is not named in the map and so stays.
    QTest::newRow("present null clears")
        << fullMessage(1)
        << message(1, {{"caption", null()}, {"message", null()}, {"receiver", null()}, {"file_size", null()},
                       {"reply_missing", null()}, {"is_favorite", null()}, {"link_preview", null()}})
        << QJsonObject{{"caption", QJsonValue::Null}, {"body", QJsonValue::Null}, {"receiver", QJsonValue::Null},
                       {"fileSize", QJsonValue::Null}, {"replyMissing", false}, {"isFavorite", false},
                       {"linkPreview", QJsonValue::Null}, {"localPath", "/tmp/a.jpg"}};
    QTest::newRow("full row") << none << fullMessage(1)
                              << QJsonObject{{"conversationId", 7}, {"sender", "ana"}, {"body", "oi"}, {"isRead", true},
                                             {"reactionsJson", "[{\"emoji\":\"👍\",\"count\":1}]"},
                                             {"integrationPayload", "{\"a\":1}"}, {"status", "delivered"}};
    // Texts are stored as written: empty is not null; accents, emoji and long texts whole; a
    // lone surrogate (not valid UTF-16) becomes the replacement character.
    const auto body = [](const QString& text) { return message(1, {{"message", text}}); };
    // The repeated piece is four characters, with the emoji taking two UTF-16 units, so the text
    // has 15,000 units and 27,000 bytes in UTF-8. Size in characters, units and bytes all differ,
    // which exposes a length counted in the wrong one.
    const QString longText = QStringLiteral("çã🙂 ").repeated(3000);
    // QString("") is empty but not null, and it has to come back as "" and not as a JSON null.
    QTest::newRow("empty text") << none << body(QString("")) << QJsonObject{{"body", ""}};
    QTest::newRow("accents and emoji") << none << body("Olá, coração 👍🏽 日本")
                                       << QJsonObject{{"body", "Olá, coração 👍🏽 日本"}};
    QTest::newRow("long text") << none << body(longText) << QJsonObject{{"body", longText}};
    // The long text is written to the row first, so anything left of it after the short write
    // would show up behind "oi".
    QTest::newRow("short text over a long one") << body(longText) << body("oi") << QJsonObject{{"body", "oi"}};
    QTest::newRow("lone surrogate") << none << body(QStringLiteral("a") + QChar(0xd83d) + QStringLiteral("b"))
                                    << QJsonObject{{"body", QStringLiteral("a") + QChar(0xfffd) + QStringLiteral("b")}};
    // Plain ASCII and texts with other characters, of lengths around the short texts'
    // (each bound into the buffer the text before it used), one character off at either end.
    for (const int length : {1, 2, 31, 63, 64, 65, 200}) {
        const QString ascii(length, QLatin1Char('x'));
        // Replacing one character keeps the UTF-16 length but adds one byte in UTF-8: with length
        // 64 the ASCII text takes 64 bytes and this one 65. With length 1 the text is the accented
        // letter alone.
        const QString accentLast = ascii.left(length - 1) + QStringLiteral("é");
        const QString accentFirst = QStringLiteral("ñ") + ascii.mid(1);
        // The four cases are chained through the `stored` column: long text, then ASCII, accent
        // last, accent first and ASCII again. Each follows a text of another size or encoding, so
        // leftovers of the previous value would be seen.
        QTest::addRow("ascii of %d", length) << body(longText) << body(ascii) << QJsonObject{{"body", ascii}};
        QTest::addRow("accent last of %d", length) << body(ascii) << body(accentLast) << QJsonObject{{"body", accentLast}};
        QTest::addRow("accent first of %d", length) << body(accentLast) << body(accentFirst) << QJsonObject{{"body", accentFirst}};
        QTest::addRow("ascii of %d after accents", length) << body(accentFirst) << body(ascii) << QJsonObject{{"body", ascii}};
    }
    // Missing conversation and sender are not refused. They are written as 0 and an empty text, so
    // the caller gets no error for leaving them out.
    Map noConversation = message(1);
    noConversation.remove("conversation_id");
    noConversation.remove("sender");
    QTest::newRow("missing conversation and sender") << none << noConversation
                                                     << QJsonObject{{"conversationId", 0}, {"sender", ""}};

    // The message boolean rule: only 1 and true.
    const auto read = [](const QVariant& v) { return message(1, {{"is_read", v}}); };
    QTest::newRow("is_read 1") << none << read(1) << QJsonObject{{"isRead", true}};
    QTest::newRow("is_read true") << none << read(true) << QJsonObject{{"isRead", true}};
    // The number is compared by value, so the real 1.0 counts as 1, while the text "1" does not.
    QTest::newRow("is_read 1.0") << none << read(1.0) << QJsonObject{{"isRead", true}};
    QTest::newRow("is_read text 1") << none << read("1") << QJsonObject{{"isRead", false}};
    QTest::newRow("is_read text true") << none << read("true") << QJsonObject{{"isRead", false}};
    QTest::newRow("is_read 2") << none << read(2) << QJsonObject{{"isRead", false}};
    QTest::newRow("is_read 0") << none << read(0) << QJsonObject{{"isRead", false}};
    QTest::newRow("audio_played 1") << none << message(1, {{"audio_played", 1}}) << QJsonObject{{"audioPlayed", true}};

    // Status: null means "sent"; absent keeps (or defaults).
    QTest::newRow("status null on a new row") << none << message(1, {{"status", null()}}) << QJsonObject{{"status", "sent"}};
    QTest::newRow("status absent on a new row") << none << message(1) << QJsonObject{{"status", "sent"}};
    // A missing status keeps the stored "read" here, but a new row without one gets "sent", the
    // same as a null.
    QTest::newRow("status absent keeps") << message(1, {{"status", "read"}}) << message(1) << QJsonObject{{"status", "read"}};
    // A plain insert compares no ranks and may move a status backwards, here from "read" to
    // "failed". Only the bump operation guards the order.
    QTest::newRow("status present overwrites") << message(1, {{"status", "read"}}) << message(1, {{"status", "failed"}})
                                               << QJsonObject{{"status", "failed"}};

    // Integers: a real is truncated toward zero.
    QTest::newRow("real size") << none << message(1, {{"file_size", 12.9}, {"audio_duration", -3.7}})
                               << QJsonObject{{"fileSize", 12}, {"audioDuration", -3}};
}

void TestCacheOperations::insertMessage()
{
    QFETCH(Map, stored);
    QFETCH(Map, input);
    QFETCH(QJsonObject, expected);
    TestCache cache;
    // The row under test is written by the same operation as the one before it, so with a
    // non-empty `stored` the second call is an update of row 1.
    if (!stored.isEmpty())
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(stored)));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(input)));
    const auto row = awaitTask(cache.db->messageById(1));
    // Stops here if the row is missing, since the next line reads through the optional.
    QVERIFY(row);
    QCOMPARE(subset(row->toJson(), expected), expected);
}

// `key` is the map key that the error must name, so a caller can tell which value was of the wrong
// kind.
void TestCacheOperations::insertMessageRefusesWrongKinds_data()
{
    QTest::addColumn<Map>("input");
    QTest::addColumn<QString>("key");
    QTest::newRow("text for an integer") << message(1, {{"file_size", "12"}}) << "file_size";
    // The conversion goes one way only: is_read accepts the integer 1 as true, but an integer
    // column does not accept true as 1.
    QTest::newRow("boolean for an integer") << message(1, {{"reply_to_id", true}}) << "reply_to_id";
    QTest::newRow("number for a text") << message(1, {{"sender", 5}}) << "sender";
    QTest::newRow("list for a text") << message(1, {{"reactions", QVariantList{1}}}) << "reactions";
    QTest::newRow("text id") << message(1, {{"id", "1"}}) << "id";
    QTest::newRow("number type") << message(1, {{"msg_type", 3}}) << "msg_type";
    // Reals are normally truncated to integers, but 1e30 lies far beyond the 64-bit limit of about
    // 9.2e18, so it is refused and not clamped.
    QTest::newRow("too large") << message(1, {{"file_size", 1e30}}) << "file_size";
}

void TestCacheOperations::insertMessageRefusesWrongKinds()
{
    QFETCH(Map, input);
    QFETCH(QString, key);
    TestCache cache;
    // A full row is stored first so that a refused write has something to damage. On an empty
    // cache a partial update would go unnoticed.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(fullMessage(1))));
    const auto before = awaitTask(cache.db->messageById(1));
    QString error;
    // The block covers both the conversion of the map and the write itself, so the test holds
    // whichever of the two throws. Only InvalidDataException is caught; an exception of another
    // type is not taken for a refusal.
    try {
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(input)));
    } catch (const InvalidDataException& e) {
        error = e.message();
    }
    // If nothing was thrown, `error` is still empty and this check fails. The quotes around the
    // key matter: without them "id" would also be found inside "reply_to_id".
    QVERIFY2(error.contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(error));
    // Compares the whole optional row, so a refused write may change no column at all.
    QVERIFY(awaitTask(cache.db->messageById(1)) == before);
}

// With 41 as the highest id, the next two rows get 42 and 43, which is SQLite's usual choice of
// the largest row id plus one. A missing id and a null id must behave alike.
void TestCacheOperations::insertMessageWithoutIdGetsTheNextRowId()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(41))));
    Map noId = message(0);
    noId.remove("id");
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(noId)));
    noId.insert("id", null());
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(noId)));
    QVERIFY(awaitTask(cache.db->messageById(42)));
    QVERIFY(awaitTask(cache.db->messageById(43)));
}

// Crosses seven stored names with seven bumps, 49 cases in all. Both sides hold "failed" and one
// name outside the known order, which follow rules of their own.
void TestCacheOperations::bumpMessageStatus_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("bump");
    QTest::addColumn<QString>("expected");
    const QStringList stored{"queued", "sending", "sent", "delivered", "read", "failed", "enviando"};
    const QStringList bumps{"queued", "sending", "sent", "delivered", "read", "failed", "lido"};
    const QStringList order{"queued", "sending", "sent", "delivered", "read"};
    for (const QString& s : stored) {
        for (const QString& b : bumps) {
            // Staying as it was is the default; a bump has to earn the change.
            QString expected = s;
            // A bump counts only if its name is in the order, the stored status is not "failed"
            // and the rank goes up. So "sending" to "delivered" (0 to 2) moves, while "delivered"
            // to "sent" does not. The unknown "enviando" ranks as "sent": bumping it to "sent"
            // changes nothing, to "read" does. Without the test for "failed", its rank of 1 would
            // let "delivered" replace it.
            if (order.contains(b) && s != QLatin1String("failed") && statusRankForTest(s) < statusRankForTest(b))
                expected = b;
            QTest::addRow("%s to %s", qPrintable(s), qPrintable(b)) << s << b << expected;
        }
    }
}

void TestCacheOperations::bumpMessageStatus()
{
    QFETCH(QString, stored);
    QFETCH(QString, bump);
    QFETCH(QString, expected);
    TestCache cache;
    // The insert stores status names as given, including unknown ones such as "enviando". The bump
    // therefore has to cope with any text found in the column.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(1, {{"status", stored}, {"message", "x"}}))));
    awaitTask(cache.db->bumpMessageStatus(1, bump));
    const auto row = awaitTask(cache.db->messageById(1));
    QCOMPARE(row->status, expected);
    QCOMPARE(row->body, std::optional<QString>(QStringLiteral("x"))); // no other column
    awaitTask(cache.db->bumpMessageStatus(99, QStringLiteral("read"))); // no row: nothing
    QVERIFY(!awaitTask(cache.db->messageById(99)));
}

// Checks that the rank comparison and the write act as one step across two database instances. If
// the status were read first and written later, a late "delivered" could replace a "read" written
// in between.
void TestCacheOperations::overlappingBumpsEndAtTheHigherStatus()
{
    TestCache cache;
    for (int id = 1; id <= 40; ++id)
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(id, {{"status", "sending"}}))));
    // Two instances bump every row at once, one to "read", the other to "delivered".
    auto other = cache.open();
    // The tasks are collected first and awaited afterwards. Awaiting each one as it is made would
    // run the bumps one after the other and never let them overlap.
    std::vector<QCoro::Task<>> tasks;
    for (int id = 1; id <= 40; ++id) {
        tasks.push_back(cache.db->bumpMessageStatus(id, QStringLiteral("read")));
        tasks.push_back(other->bumpMessageStatus(id, QStringLiteral("delivered")));
        tasks.push_back(other->bumpMessageStatus(id, QStringLiteral("sent")));
    }
    for (auto& task : tasks)
        awaitTask(std::move(task));
    const auto rows = awaitTask(cache.db->messagesByIds({1, 2, 3, 20, 40}));
    // The loop below would pass on an empty result, so the number of rows is checked first.
    QCOMPARE(rows.size(), 5);
    for (const auto& row : rows)
        QCOMPARE(row.status, QStringLiteral("read"));
}

// Unlike a bump, this write ignores the order of statuses: "read" becomes "failed". For an id
// without a row it creates nothing.
void TestCacheOperations::setMessageStatusOverwrites()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(1, {{"status", "read"}}))));
    awaitTask(cache.db->setMessageStatus(1, QStringLiteral("failed")));
    QCOMPARE(awaitTask(cache.db->messageById(1))->status, QStringLiteral("failed"));
    awaitTask(cache.db->setMessageStatus(2, QStringLiteral("failed")));
    QVERIFY(!awaitTask(cache.db->messageById(2)));
}

void TestCacheOperations::markStaleSendingAsFailed()
{
    TestCache cache;
    // An empty cache yields an empty list and no error.
    QCOMPARE(awaitTask(cache.db->markStaleSendingAsFailed()), QList<qint64>());
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(9, {{"status", "sending"}}))));
    // Together with the next row this shows that the sign of the id matters: a "sent" row with a
    // negative id is marked as failed, the same status on id 5 is left alone.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(-5, {{"status", "sent"}}))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(5, {{"status", "sent"}}))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(-6, {{"status", "queued"}}))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(6, {{"status", "delivered"}}))));
    // The changed ids come back in ascending order, although 9 was written before -5. A "queued"
    // row is not touched even with a negative id.
    QCOMPARE(awaitTask(cache.db->markStaleSendingAsFailed()), QList<qint64>({-5, 9}));
    const auto rows = awaitTask(cache.db->messagesByIds({9, -5, 5, -6, 6}));
    QCOMPARE(rows[9].status, QStringLiteral("failed"));
    QCOMPARE(rows[-5].status, QStringLiteral("failed"));
    QCOMPARE(rows[5].status, QStringLiteral("sent"));
    QCOMPARE(rows[-6].status, QStringLiteral("queued"));
    QCOMPARE(rows[6].status, QStringLiteral("delivered"));
    // The rows changed by the first call are now "failed" and no longer match, so a repeated call
    // reports nothing twice.
    QCOMPARE(awaitTask(cache.db->markStaleSendingAsFailed()), QList<qint64>());
}

// Covers the queue's reading order, deletion and the local audio flag. The queue is read oldest
// first, and equal times are ordered by id.
void TestCacheOperations::queuedMessagesAndDeletes()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(-3, {{"status", "queued"}, {"timestamp", 20'000'000'000LL}}))));
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(-1, {{"status", "queued"}, {"timestamp", 10'000'000'000LL}}))));
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(-2, {{"status", "queued"}, {"timestamp", 10'000'000'000LL}}))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(4, {{"status", "sent"}}))));
    QList<qint64> ids;
    for (const auto& row : awaitTask(cache.db->queuedMessages()))
        ids << row.id;
    // Rows -1 and -2 share a time, and -2 comes first by id although it was written later. Row -3
    // is later in time and so last, despite having the smallest id. Row 4 is not queued and is
    // left out.
    QCOMPARE(ids, QList<qint64>({-2, -1, -3}));

    awaitTask(cache.db->deleteMessage(-1));
    // Deleting an id that has no row is accepted and does nothing.
    awaitTask(cache.db->deleteMessage(77));
    QVERIFY(!awaitTask(cache.db->messageById(-1)));

    // Sets the flag to false explicitly and adds a body, so the checks below can tell that marking
    // the audio changes the flag and leaves the text alone.
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(4, {{"status", "sent"}, {"audio_played", false}, {"message", "voz"}}))));
    awaitTask(cache.db->markAudioPlayedLocal(4));
    const auto played = awaitTask(cache.db->messageById(4));
    QCOMPARE(played->audioPlayed, true);
    QCOMPARE(played->body, std::optional<QString>(QStringLiteral("voz")));
}

void TestCacheOperations::messagesByIds()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(1))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(2))));
    // Ids without a row are simply missing from the result, so callers must look an id up before
    // using its row.
    const auto found = awaitTask(cache.db->messagesByIds({1, 2, 3}));
    QCOMPARE(found.size(), 2);
    QVERIFY(found.contains(1) && found.contains(2) && !found.contains(3));
    QCOMPARE(awaitTask(cache.db->messagesByIds({})).size(), 0);
    QList<qint64> many;
    // These are more ids than the 32,766 bound parameters SQLite allows in one statement by
    // default, so a query with one parameter per id could not take the list in one go. Ids 1 and 2
    // are both among them.
    for (qint64 i = 0; i < 40'000; ++i)
        many << i;
    QCOMPARE(awaitTask(cache.db->messagesByIds(many)).size(), 2);
}

void TestCacheOperations::messagesPagesByKey()
{
    TestCache cache;
    awaitTask(cache.db->transaction([](CacheOperations& ops) {
        // The integer division gives neighbours the same time: 2 and 3, 4 and 5, up to 98 and 99.
        // Page borders therefore fall inside pairs, where time alone cannot say which row comes
        // next.
        for (int i = 1; i <= 100; ++i)
            ops.messages().insert(
                CacheWriteMaps::message(message(i, {{"timestamp", 20'000'000'000LL + (i / 2) * 1000}})));
        // This row belongs to another conversation and has the latest time of all. It would come
        // last on the newest page if the query did not filter by conversation.
        ops.messages().insert(CacheWriteMaps::message(message(1000, {{"conversation_id", 8}})));
    }));
    const auto newest = awaitTask(cache.db->messagesPage(7, 30));
    QCOMPARE(newest.size(), 30);
    // A page takes the newest rows but returns them in ascending order, so first() is the oldest
    // row on it and the one to build the next key from.
    QCOMPARE(newest.first().id, 71);
    QCOMPARE(newest.last().id, 100);
    // Row 71 shares its time with row 70. The next page must still end at 70: a key of time alone
    // would either skip it or repeat 71.
    const auto older = awaitTask(cache.db->messagesPage(7, 30, MessagePageKey{newest.first().timestamp, newest.first().id}));
    QCOMPARE(older.first().id, 41);
    QCOMPARE(older.last().id, 70);
    const auto oldest = awaitTask(cache.db->messagesPage(7, 50, MessagePageKey{older.first().timestamp, older.first().id}));
    // Fifty rows were asked for but only ids 1 to 40 are left. A short page is no error.
    QCOMPARE(oldest.size(), 40);
    QCOMPARE(oldest.first().id, 1);
    // Same timestamp (ids 40 and 41 share one): the key's id splits them.
    QCOMPARE(awaitTask(cache.db->messagesPage(7, 1, MessagePageKey{20'000'020'000LL, 41})).first().id, 40);
}

// A page holds the same rows, in the same ascending order, as the conversation read whole:
// pages larger than the room made at first, shorter than asked, empty and of no rows at all.
void TestCacheOperations::messagesPagesOfEverySize()
{
    TestCache cache;
    constexpr int kRows = 2'500;
    awaitTask(cache.db->transaction([](CacheOperations& ops) {
        // Up to three rows in a row share a time, such as ids 3, 4 and 5, so the order within a
        // page depends on the id as well.
        for (int i = 1; i <= kRows; ++i)
            ops.messages().insert(CacheWriteMaps::message(message(
                i, {{"conversation_id", 9}, {"timestamp", 20'000'000'000LL + (i / 3) * 1000}, {"message", QString("m%1").arg(i)}})));
    }));
    // The lambda's result is carried out through the task, so a transaction can also return what
    // it read.
    const QList<MessageCacheRow> whole = awaitTask(cache.db->transaction([](CacheOperations& ops) {
        return ops.messages().byConversation(9);
    }));
    QCOMPARE(whole.size(), kRows);
    // The sizes sit on both sides of 1,000 and of the full 2,500 rows, where a reserve of fixed
    // size or an off-by-one in the limit would show.
    for (int limit : {1, 50, 999, 1000, 1001, 2'000, 2'499, 2'500, 3'000}) {
        const QList<MessageCacheRow> page = awaitTask(cache.db->messagesPage(9, limit));
        QCOMPARE(page.size(), std::min(limit, kRows));
        // A page equals the tail of the conversation: for a limit of 50 it is whole.mid(2450), and
        // for 3,000 it is the whole list from index 0.
        QCOMPARE(page, whole.mid(kRows - page.size()));
    }
    // Before the 1,200th row: the 1,199 older ones, asked in a page of 1,500.
    const MessagePageKey key{whole[1'199].timestamp, whole[1'199].id};
    // Index 1,199 is the key itself and is left out, so the older rows are indices 0 to 1,198.
    // With a page of 1,000 the newest of those are wanted, which start at index 199.
    QCOMPARE(awaitTask(cache.db->messagesPage(9, 1'500, key)), whole.mid(0, 1'199));
    QCOMPARE(awaitTask(cache.db->messagesPage(9, 1'000, key)), whole.mid(199, 1'000));
    QVERIFY(awaitTask(cache.db->messagesPage(9, 0)).isEmpty());
    // SQLite reads a negative LIMIT as no limit at all. The operation must turn it into an empty
    // page itself, or this call would return the whole conversation.
    QVERIFY(awaitTask(cache.db->messagesPage(9, -4)).isEmpty());
    QVERIFY(awaitTask(cache.db->messagesPage(10, 50)).isEmpty());
    // The key is exclusive, so asking for what comes before the oldest row gives nothing. Loops
    // that page backwards rely on this to end.
    QVERIFY(awaitTask(cache.db->messagesPage(9, 50, MessagePageKey{whole[0].timestamp, whole[0].id})).isEmpty());
}

// Short texts are read right whether a column's values keep repeating, never repeat, or
// change from one to the other between reads of the same statement.
void TestCacheOperations::pageTextsWhateverRepeats()
{
    TestCache cache;
    constexpr int kRows = 3'000;
    // Nonces are unique up to row 2,000 and then cycle through three values. Senders cycle through
    // 40 values up to row 1,000 and then through two. The two columns change their habit at
    // different rows, so a shortcut taken for one must not be applied to the other.
    const auto nonceOf = [](int i) { return i <= 2'000 ? QString("n-%1").arg(i) : QString("n-%1").arg(i % 3); };
    const auto senderOf = [](int i) { return i <= 1'000 ? QString("u%1").arg(i % 40) : QString("u%1").arg(i % 2); };
    awaitTask(cache.db->transaction([&](CacheOperations& ops) {
        for (int i = 1; i <= kRows; ++i)
            ops.messages().insert(CacheWriteMaps::message(message(
                i, {{"conversation_id", 11}, {"timestamp", 30'000'000'000LL + i * 1000}, {"sender", senderOf(i)},
                    {"client_nonce", nonceOf(i)}, {"status", i % 5 == 0 ? "read" : "delivered"}})));
    }));
    // Without a key the first page is the newest one, so the loop meets the repeating values first
    // and the unique ones later.
    std::optional<MessagePageKey> before;
    int read = 0;
    for (;;) {
        const QList<MessageCacheRow> page = awaitTask(cache.db->messagesPage(11, 70, before));
        if (page.isEmpty())
            break;
        for (const MessageCacheRow& row : page) {
            // The id is the row number used when writing, so the expected texts can be worked out
            // again from it alone.
            const int i = int(row.id);
            QCOMPARE(row.sender, senderOf(i));
            QCOMPARE(row.clientNonce, std::optional<QString>(nonceOf(i)));
            QCOMPARE(row.status, QString(i % 5 == 0 ? "read" : "delivered"));
            QCOMPARE(row.msgType, QString("text"));
        }
        read += int(page.size());
        // The first row of an ascending page is its oldest, so the next round continues right
        // below it. Using the last row instead would fetch nearly the same page again.
        before = MessagePageKey{page.first().timestamp, page.first().id};
    }
    // The rows make 42 full pages of 70 and one of 60. The total shows that no row was skipped or
    // read twice at a page border.
    QCOMPARE(read, kRows);
    // Oldest first: the values that never repeat come before those that do.
    const QList<MessageCacheRow> whole = awaitTask(cache.db->transaction([](CacheOperations& ops) {
        return ops.messages().byConversation(11);
    }));
    QCOMPARE(whole.size(), kRows);
    for (const MessageCacheRow& row : whole) {
        QCOMPARE(row.sender, senderOf(int(row.id)));
        QCOMPARE(row.clientNonce, std::optional<QString>(nonceOf(int(row.id))));
    }
}

// Only row 1 of the first five qualifies: it is unread, comes from someone else and mentions the
// name. The other four each break one condition, so a dropped filter raises the count.
void TestCacheOperations::mentionCandidates()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(1, {{"message", "oi @Ana tudo bem"}, {"sender", "bia"}}))));
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(2, {{"message", "oi @ana"}, {"sender", "ana"}})))); // my own
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(3, {{"message", "oi @ana"}, {"sender", "bia"}, {"is_read", 1}})))); // read
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(4, {{"message", null()}, {"sender", "bia"}}))));
    awaitTask(
        cache.db->insertMessage(CacheWriteMaps::message(message(5, {{"message", "sem menção"}, {"sender", "bia"}}))));
    const auto candidates = [&](const QString& me) {
        return awaitTask(cache.db->read([me](CacheOperations& ops) { return ops.messages().unreadMentionCandidates(me); }));
    };
    // The text says "@Ana" and the name is "ana", so the match ignores case.
    QCOMPARE(candidates(QStringLiteral("ana")).size(), 1);
    QCOMPARE(candidates(QStringLiteral("ana")).first().id, 1);

    // "%" and "_" in a name match only themselves.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(6, {{"message", "@aXa"}, {"sender", "bia"}}))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(7, {{"message", "@a_a!"}, {"sender", "bia"}}))));
    // If "%" worked as a wildcard, the name "100%" would match this text. Together with "@aXa" for
    // "a_a" it checks both LIKE wildcards.
    awaitTask(
        cache.db->insertMessage(CacheWriteMaps::message(message(8, {{"message", "@100 reais"}, {"sender", "bia"}}))));
    const QList<MessageCacheRow> underscore = candidates(QStringLiteral("a_a"));
    QCOMPARE(underscore.size(), 1);
    QCOMPARE(underscore.first().id, 7);
    QCOMPARE(candidates(QStringLiteral("100%")).size(), 0);
    // Among given rows: only those of them that the whole query finds.
    const auto among = [&](const QString& me, const QList<qint64>& ids) {
        return awaitTask(
            cache.db->read([me, ids](CacheOperations& ops) { return ops.messages().unreadMentionCandidatesAmong(me, ids); }));
    };
    // Row 99 does not exist and rows 2 to 5 fail the usual conditions. Naming an id in the list
    // does not get it past the filters.
    QCOMPARE(among(QStringLiteral("ana"), {1, 2, 3, 4, 5, 99}).size(), 1);
    QVERIFY(among(QStringLiteral("ana"), {2, 3}).isEmpty());
    QVERIFY(among(QStringLiteral("ana"), {}).isEmpty());
    QCOMPARE(among(QStringLiteral("a_a"), {6, 7}).first().id, 7);
}

// Rows 1, 2 and 5 count. Row 3 lies before the start time and row 4 has another sender. The name
// is given as "ANA" and must match both "Ana" and "ana".
void TestCacheOperations::contagemDeEnvios()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(1, {{"sender", "Ana"}, {"timestamp", 2'000'000'000'000LL}}))));
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(2, {{"sender", "ana"}, {"timestamp", 2'000'000'500'000LL}}))));
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(3, {{"sender", "ana"}, {"timestamp", 1'000'000'000'000LL}}))));
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(4, {{"sender", "bia"}, {"timestamp", 2'000'000'000'000LL}}))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(
        message(5, {{"sender", "ana"}, {"conversation_id", 9}, {"timestamp", 2'100'000'000'000LL}}))));
    auto counts = awaitTask(cache.db->contagemDeEnviosPorConversa(1'500'000'000'000LL, QStringLiteral("ANA")));
    // Sorting here keeps the test from depending on the order in which the conversations are
    // returned.
    std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.conversationId < b.conversationId; });
    // The fields are the conversation, the number of sends and the time of the latest one:
    // conversation 7 has two, the later at 2,000,000,500,000.
    QCOMPARE(counts, QList<ConversationSendCount>({{7, 2, 2'000'000'500'000LL}, {9, 1, 2'100'000'000'000LL}}));
}

void TestCacheOperations::dmPeerForConversation()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(2, {{"sender", "  bia  "}}))));
    // With false as the last argument senders are not considered, and no row has a receiver yet,
    // so there is no answer. With true the sender "bia" is found and its surrounding spaces are
    // trimmed.
    QVERIFY(!awaitTask(cache.db->dmPeerForConversation(7, QStringLiteral("ana"), false)));
    QCOMPARE(awaitTask(cache.db->dmPeerForConversation(7, QStringLiteral("ana"), true)), std::optional<QString>("bia"));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(3, {{"receiver", " caio "}}))));
    awaitTask(cache.db->insertMessage(
        CacheWriteMaps::message(message(1, {{"receiver", "   "}, {"timestamp", 30'000'000'000LL}}))));
    // The first row with a receiver in id order has only spaces: no answer from receivers.
    QCOMPARE(awaitTask(cache.db->dmPeerForConversation(7, QStringLiteral("ana"), true)), std::optional<QString>("bia"));
    // Once the first row in id order has a real receiver, that one is the answer, even with the
    // sender fallback off.
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(1, {{"receiver", "caio"}}))));
    QCOMPARE(awaitTask(cache.db->dmPeerForConversation(7, QStringLiteral("ana"), false)), std::optional<QString>("caio"));
    QVERIFY(!awaitTask(cache.db->dmPeerForConversation(8, QStringLiteral("ana"), true)));
}

void TestCacheOperations::upsertConversation()
{
    TestCache cache;
    // Conversation flags are read by the wide rule: "yes", "TRUE", "1" and 1 are true, and 0.0 is
    // false. Message flags would refuse to count the texts as true.
    awaitTask(cache.db->upsertConversation(
        CacheWriteMaps::conversation({{"id", 7}, {"type", "group"}, {"title", "Equipe"}, {"avatar", "/a.png"},
            {"last_msg_ts", "2024-05-01T10:00:00Z"}, {"unread_count", 3}, {"is_pinned", "yes"}, {"is_archived", 1},
            {"is_favorite", "TRUE"}, {"manual_unread", 0.0}, {"is_muted", "1"}, {"permissions", "{}"}})));
    auto row = awaitTask(cache.db->conversationById(7));
    QVERIFY(row);
    QCOMPARE(row->lastMsgTs, std::optional<qint64>(1'714'557'600'000LL));
    QCOMPARE(row->isPinned, true);
    QCOMPARE(row->isArchived, true);
    QCOMPARE(row->isFavorite, true);
    QCOMPARE(row->manualUnread, false);
    QCOMPARE(row->isMuted, true);
    QCOMPARE(row->updatedAt, kNow);

    // A map that lacks keys resets those columns.
    cache.clock->advance(std::chrono::milliseconds(5));
    awaitTask(
        cache.db->upsertConversation(CacheWriteMaps::conversation({{"id", 7}, {"last_msg_ts", 1'700'000'000LL}})));
    // Here a missing key means the default and not "keep", unlike most message columns: type goes
    // back to "dm", the title to empty, the avatar to null and the unread count to 0. Callers must
    // always pass the complete conversation.
    row = awaitTask(cache.db->conversationById(7));
    QCOMPARE(row->type, QStringLiteral("dm"));
    QCOMPARE(row->title, QString());
    QVERIFY(!row->avatarUrl);
    QCOMPARE(row->lastMsgTs, std::optional<qint64>(1'700'000'000LL)); // integers are milliseconds here
    QCOMPARE(row->unreadCount, 0);
    QCOMPARE(row->isPinned || row->isMuted, false);
    // The update time comes from the clock at each write, hence the five milliseconds added before
    // the second one.
    QCOMPARE(row->updatedAt, kNow + 5);

    QVERIFY(failureOf([&] {
        awaitTask(cache.db->upsertConversation(CacheWriteMaps::conversation({{"id", 7}, {"title", 5}})));
    }).contains("\"title\""));
}

// The operation returns the number of rows it changed, 0 or 1. The conversation must already
// exist, and the incoming time must not lie before the stored one.
void TestCacheOperations::applyIncomingMessage()
{
    TestCache cache;
    // There is no conversation 7 yet, so nothing is updated and the result is 0.
    QCOMPARE(awaitTask(cache.db->applyIncomingMessage(7, true, 1, QStringLiteral("x"), QStringLiteral("ana"), 10)), 0);
    // The stored time of 100 is what the calls below are measured against: 99 is refused, while
    // 100 and 200 are applied.
    awaitTask(cache.db->upsertConversation(
        CacheWriteMaps::conversation({{"id", 7}, {"title", "T"}, {"last_msg_ts", 100}, {"last_msg_sender", "bia"},
            {"last_preview", "antes"}, {"last_msg_id", 5}, {"unread_count", 2}, {"is_muted", true}})));
    // Older: nothing.
    QCOMPARE(awaitTask(cache.db->applyIncomingMessage(7, true, 6, QStringLiteral("x"), QStringLiteral("ana"), 99)), 0);
    auto row = awaitTask(cache.db->conversationById(7));
    QCOMPARE(row->unreadCount, 2);
    QCOMPARE(row->lastPreview, std::optional<QString>("antes"));
    // Equal time applies; empty sender keeps the stored one; an empty preview is written.
    cache.clock->advance(std::chrono::milliseconds(1));
    // A preview that is given but empty is written, whereas std::nullopt leaves the column alone.
    // For the sender an empty text is treated like none.
    QCOMPARE(awaitTask(cache.db->applyIncomingMessage(7, true, 6, QString(), QString(), 100)), 1);
    row = awaitTask(cache.db->conversationById(7));
    QCOMPARE(row->unreadCount, 3);
    QCOMPARE(row->lastMsgSender, std::optional<QString>("bia"));
    // An empty and a null QString compare equal, so this checks that the preview is present and no
    // longer "antes".
    QCOMPARE(row->lastPreview, std::optional<QString>(QString()));
    QCOMPARE(row->lastMsgId, std::optional<qint64>(6));
    QCOMPARE(row->updatedAt, kNow + 1);
    QCOMPARE(row->isMuted, true);
    QCOMPARE(row->title, QStringLiteral("T"));
    // Without bump, id, preview or sender only the time moves.
    QCOMPARE(awaitTask(cache.db->applyIncomingMessage(7, false, std::nullopt, std::nullopt, std::nullopt, 200)), 1);
    row = awaitTask(cache.db->conversationById(7));
    QCOMPARE(row->unreadCount, 3);
    QCOMPARE(row->lastMsgId, std::optional<qint64>(6));
    QCOMPARE(row->lastMsgTs, std::optional<qint64>(200));
    // A row without a last message takes any time of 0 or more.
    awaitTask(cache.db->upsertConversation(CacheWriteMaps::conversation({{"id", 8}, {"title", "U"}})));
    QCOMPARE(awaitTask(cache.db->applyIncomingMessage(8, false, std::nullopt, std::nullopt, QStringLiteral("caio"), 0)), 1);
    QCOMPARE(awaitTask(cache.db->conversationById(8))->lastMsgSender, std::optional<QString>("caio"));
    // The call before set the stored time to 0, so -1 counts as older and is refused.
    QCOMPARE(awaitTask(cache.db->applyIncomingMessage(8, false, std::nullopt, std::nullopt, std::nullopt, -1)), 0);

    awaitTask(cache.db->markConversationRead(7));
    row = awaitTask(cache.db->conversationById(7));
    QCOMPARE(row->unreadCount, 0);
}

void TestCacheOperations::conversationsOrder()
{
    TestCache cache;
    awaitTask(cache.db->upsertConversation(CacheWriteMaps::conversation({{"id", 1}, {"title", "sem mensagem"}})));
    awaitTask(cache.db->upsertConversation(
        CacheWriteMaps::conversation({{"id", 2}, {"title", "cinco"}, {"last_msg_ts", 5}})));
    // The clock is moved before rows 3 and 4 so that their update times differ. They share a last
    // message time of 10, and the one written later must be listed first.
    cache.clock->advance(std::chrono::milliseconds(1));
    awaitTask(cache.db->upsertConversation(
        CacheWriteMaps::conversation({{"id", 3}, {"title", "dez antiga"}, {"last_msg_ts", 10}})));
    cache.clock->advance(std::chrono::milliseconds(1));
    awaitTask(cache.db->upsertConversation(
        CacheWriteMaps::conversation({{"id", 4}, {"title", "dez nova"}, {"last_msg_ts", 10}})));
    auto watch = cache.db->watchConversations();
    cache.sync();
    QList<qint64> ids;
    for (const auto& row : watch->value())
        ids << row.id;
    // Later messages come first, and conversation 1, which has no message time, goes to the end.
    QCOMPARE(ids, QList<qint64>({4, 3, 2, 1}));
}

void TestCacheOperations::contacts()
{
    TestCache cache;
    awaitTask(cache.db->upsertContacts(CacheWriteMaps::contacts(
        {{{"id", 1}, {"owner_name", "eu"}, {"contact_name", " ana "}, {"last_msg_ts", "2024-05-01T10:00:00Z"}},
            {{"id", 2}, {"owner_name", "eu"}, {"contact_name", "   "}, {"status", "pending"}},
            {{"id", 3}, {"owner_name", "eu"}, {"contact_name", "bia"}, {"unread_count", 4}}})));
    // Names are trimmed, and a name of spaces alone is left out of this list. Its contact is still
    // stored, which is why the watch below shows three rows.
    QCOMPARE(awaitTask(cache.db->contactNames()), QStringList({"ana", "bia"}));

    auto watch = cache.db->watchContacts();
    cache.sync();
    QCOMPARE(watch->value().size(), 3);
    const QVariantMap first = watch->value().first();
    // The map for this contact had no status, so the default "accepted" is expected.
    QCOMPARE(first.value("status").toString(), QStringLiteral("accepted"));
    QCOMPARE(first.value("last_msg_ts").toLongLong(), 1'714'557'600'000LL);
    QVERIFY(first.value("display_name").isNull());
    // The map holds all ten keys even where a value is null, as with display_name, so readers can
    // tell an empty column from an unknown one.
    QCOMPARE(first.keys().size(), 10);

    // One bad map fails the whole list; unmentioned rows stay.
    const QString error = failureOf([&] {
        // The first contact in the list is valid and the second is not. The three rows counted
        // further down show that the valid one was not stored either.
        awaitTask(cache.db->upsertContacts(
            CacheWriteMaps::contacts({{{"id", 4}, {"owner_name", "eu"}, {"contact_name", "caio"}},
                {{"id", 5}, {"owner_name", "eu"}, {"contact_name", QVariantMap()}}})));
    });
    QVERIFY(error.contains("\"contact_name\""));
    awaitTask(cache.db->upsertContacts(
        CacheWriteMaps::contacts({{{"id", 3}, {"owner_name", "eu"}, {"contact_name", "bia"}}})));
    cache.sync();
    QCOMPARE(watch->value().size(), 3);
    // Contact 3 had an unread count of 4. Writing it again without that key resets it to 0, so an
    // update has to carry all values.
    QCOMPARE(watch->value().last().value("unread_count").toLongLong(), 0); // replaced whole
}

void TestCacheOperations::syncState()
{
    TestCache cache;
    QVERIFY(!awaitTask(cache.db->getGlobalWsSeq()));
    // Zero and negative sequence numbers are ignored, and they do not even create the row.
    awaitTask(cache.db->setGlobalWsSeq(0));
    awaitTask(cache.db->setGlobalWsSeq(-4));
    QVERIFY(!awaitTask(cache.db->getSyncState()));
    awaitTask(cache.db->setGlobalWsSeq(10));
    QCOMPARE(awaitTask(cache.db->getGlobalWsSeq()), std::optional<qint64>(10));
    // Fills the two time columns by direct SQL, so that later writes of the sequence can be seen
    // to leave them as they are.
    awaitTask(cache.db->customStatement(QStringLiteral("UPDATE sync_state SET last_sync_ts = ?, last_full_sync_ts = ? WHERE key = 'global'"),
                                        {77, 88}, CacheTable::SyncState));
    // An equal and a lower number leave the stored 10 in place; 11 then raises it.
    awaitTask(cache.db->setGlobalWsSeq(10));
    awaitTask(cache.db->setGlobalWsSeq(9));
    QCOMPARE(awaitTask(cache.db->getGlobalWsSeq()), std::optional<qint64>(10));
    awaitTask(cache.db->setGlobalWsSeq(11));
    auto state = awaitTask(cache.db->getSyncState());
    QCOMPARE(state->lastWsSeq, std::optional<qint64>(11));
    QCOMPARE(state->lastSyncTs, std::optional<qint64>(77));
    QCOMPARE(state->lastFullSyncTs, std::optional<qint64>(88));

    // upsertSyncState writes the value as given, carrying the other columns over.
    awaitTask(cache.db->upsertSyncState(3));
    // The stored 11 drops to 3, since this call does not compare. It suits a deliberate reset and
    // must not replace setGlobalWsSeq for ordinary progress.
    state = awaitTask(cache.db->getSyncState());
    QCOMPARE(state->lastWsSeq, std::optional<qint64>(3));
    QCOMPARE(state->lastSyncTs, std::optional<qint64>(77));

    // Two instances racing: the stored value ends at the highest.
    auto other = cache.open();
    std::vector<QCoro::Task<>> tasks;
    // One instance climbs through the even numbers 2 to 400 while the other falls through the odd
    // numbers 399 to 1. Most writes thus meet a competing value, and only 400 may remain.
    for (int i = 1; i <= 200; ++i) {
        tasks.push_back(cache.db->setGlobalWsSeq(i * 2));
        tasks.push_back(other->setGlobalWsSeq(401 - i * 2));
    }
    for (auto& t : tasks)
        awaitTask(std::move(t));
    QCOMPARE(awaitTask(cache.db->getGlobalWsSeq()), std::optional<qint64>(400));
}

void TestCacheOperations::clearOfflineData()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(1))));
    awaitTask(cache.db->upsertConversation(CacheWriteMaps::conversation({{"id", 1}, {"title", "x"}})));
    awaitTask(cache.db->upsertContacts(
        CacheWriteMaps::contacts({{{"id", 1}, {"owner_name", "eu"}, {"contact_name", "ana"}}})));
    awaitTask(cache.db->setGlobalWsSeq(5));
    // Puts a row into the outbox too, so that each of the five tables has something to clear.
    awaitTask(cache.db->customStatement(
        QStringLiteral("INSERT INTO pending_outbox (client_nonce, conversation_id, msg_type, created_at) VALUES ('n', 1, 'text', 0)"),
        {}, CacheTable::PendingOutbox));
    awaitTask(cache.db->clearOfflineData());
    for (const char* table : {"messages_cache", "conversations_cache", "contacts_cache", "pending_outbox", "sync_state"}) {
        const auto rows = awaitTask(cache.db->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table)));
        QCOMPARE(rows.first().value("n").toLongLong(), 0);
    }
    // Clearing deletes rows but leaves the schema version at 11. A reset to 0 would make the
    // database look like a new one when it is next opened.
    QCOMPARE(awaitTask(cache.db->customSelect(QStringLiteral("PRAGMA user_version"))).first().value("user_version").toInt(), 11);
}

void TestCacheOperations::transactionsAreAllOrNothing()
{
    TestCache cache;
    const QString error = failureOf([&] {
        // The fourth step throws because the sender is a number, after three steps have already
        // taken effect. The error has to reach the caller and undo them all.
        awaitTask(cache.db->transaction([](CacheOperations& ops) {
            ops.messages().insert(CacheWriteMaps::message(message(1)));
            ops.clearOfflineData(); // nested: a savepoint
            ops.messages().insert(CacheWriteMaps::message(message(2)));
            ops.messages().insert(CacheWriteMaps::message(message(3, {{"sender", 1}})));
        }));
    });
    QVERIFY(error.contains("\"sender\""));
    // Row 2 is the telling one: it was written after the nested clear, so only a rollback of the
    // outer transaction can have removed it.
    QCOMPARE(awaitTask(cache.db->messagesByIds({1, 2, 3})).size(), 0);
    const int written = awaitTask(cache.db->transaction([](CacheOperations& ops) {
        ops.messages().insert(CacheWriteMaps::message(message(1)));
        ops.messages().insert(CacheWriteMaps::message(message(2)));
        return 2;
    }));
    QCOMPARE(written, 2);
    QCOMPARE(awaitTask(cache.db->messagesByIds({1, 2, 3})).size(), 2);
}

void TestCacheOperations::rowsOfEveryShapeInOneTransaction()
{
    // Each set of written columns has a statement of its own, its values bound in column
    // order: rows of different sets, written in turn in one transaction and among rows of
    // another table, store what each stores when written alone.
    const QList<Map> writes{fullMessage(1),
                            message(2),
                            message(3, {{"caption", null()}, {"message", ""}, {"reply_missing", null()}, {"file_size", 0}}),
                            fullMessage(4),
                            message(1, {{"message", "de novo"}, {"status", null()}, {"is_read", true}}),
                            message(5, {{"receiver", "bia"}, {"is_favorite", true}, {"my_reaction", "👍"}}),
                            message(2, {{"msg_type", "image"}, {"file_name", "b.png"}})};
    // Both caches get the same writes in the same order. The order matters, since ids 1 and 2 are
    // each written twice and the second write builds on the first.
    TestCache together;
    awaitTask(together.db->transaction([writes](CacheOperations& ops) {
        qint64 conversation = 100;
        for (const Map& m : writes) {
            ops.messages().insert(CacheWriteMaps::message(m));
            // The conversation ids run from 101 to 107, one for each of the seven writes; the last
            // check of the test looks up 107. Writing them in between makes the message statements
            // alternate with those of another table.
            ops.conversations().upsert(CacheWriteMaps::conversation({{"id", ++conversation}, {"title", "Equipe"}}));
        }
    }));
    TestCache apart;
    for (const Map& m : writes)
        awaitTask(apart.db->insertMessage(CacheWriteMaps::message(m)));
    for (const qint64 id : {1, 2, 3, 4, 5}) {
        const auto row = awaitTask(together.db->messageById(id));
        QVERIFY(row);
        QCOMPARE(row->toJson(), awaitTask(apart.db->messageById(id))->toJson());
    }
    // The later write of a row changed only what it names.
    const auto first = awaitTask(together.db->messageById(1));
    // The second write of row 1 named the body and gave a null status, so the status falls from
    // "delivered" to "sent" while the caption stays.
    QCOMPARE(first->body, std::optional<QString>("de novo"));
    QCOMPARE(first->status, QStringLiteral("sent"));
    QCOMPARE(first->caption, std::optional<QString>("legenda"));
    QCOMPARE(awaitTask(together.db->messageById(2))->fileName, std::optional<QString>("b.png"));
    QCOMPARE(awaitTask(together.db->messageById(3))->body, std::optional<QString>(""));
    QCOMPARE(awaitTask(together.db->conversationById(107))->title, QStringLiteral("Equipe"));
}

void TestCacheOperations::aTransactionRefusedAtItsStartLeavesTheNextOneWorking()
{
    // A connection that refuses writes refuses the transaction as a whole; once writes are
    // allowed again, the next transaction starts, writes and commits as usual.
    TestCache cache;
    // The switch is made through execute and not inside a transaction, because the transaction
    // itself is what has to be refused.
    awaitTask(cache.db->execute([](CacheOperations& ops) { ops.setQueryOnly(true); }));
    const QString refused = failureOf([&] {
        awaitTask(cache.db->transaction([](CacheOperations& ops) { ops.messages().insert(CacheWriteMaps::message(message(1))); }));
    });
    // SQLite's own message speaks of a readonly database, so this tells the expected refusal from
    // some other failure.
    QVERIFY2(refused.contains(QStringLiteral("readonly")), qPrintable(refused));
    awaitTask(cache.db->execute([](CacheOperations& ops) { ops.setQueryOnly(false); }));
    awaitTask(cache.db->transaction([](CacheOperations& ops) {
        ops.messages().insert(CacheWriteMaps::message(message(2)));
        ops.messages().insert(CacheWriteMaps::message(message(3)));
    }));
    QVERIFY(!awaitTask(cache.db->messageById(1)));
    QCOMPARE(awaitTask(cache.db->messagesByIds({2, 3})).size(), 2);
    // And another on top, from a fresh connection's view too.
    awaitTask(cache.db->transaction([](CacheOperations& ops) { ops.messages().remove(2); }));
    // A second connection sees only what was committed, so finding row 2 gone and row 3 present
    // shows that the transactions really ended.
    auto other = cache.open();
    QVERIFY(!awaitTask(other->messageById(2)));
    QVERIFY(awaitTask(other->messageById(3)));
}

void TestCacheOperations::customStatements()
{
    TestCache cache;
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(1, {{"file_size", 10}}))));
    awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(2, {{"file_size", 32}}))));
    // Parameters are bound, never spliced into the text.
    const auto rows = awaitTask(cache.db->customSelect(
        QStringLiteral("SELECT SUM(file_size) AS total, ? AS echo FROM messages_cache WHERE sender = ?"),
        {QStringLiteral("'; DROP TABLE messages_cache; --"), QStringLiteral("ana")}));
    // Both rows have the default sender "ana", so the sum is 10 + 32 = 42.
    QCOMPARE(rows.first().value("total").toLongLong(), 42);
    QCOMPARE(rows.first().value("echo").toString(), QStringLiteral("'; DROP TABLE messages_cache; --"));
    QCOMPARE(awaitTask(cache.db->messagesByIds({1, 2})).size(), 2);
}

void TestCacheOperations::pagesReadAfterMoreStatementsThanAreKept_data()
{
    // Statements run before the page's: the few last used are remembered in turn, and
    // each count meets the drop of the kept statements at another place in that turn.
    QTest::addColumn<int>("before");
    for (int before = 0; before < 6; ++before)
        QTest::addRow("%d before", before) << before;
}

void TestCacheOperations::pagesReadAfterMoreStatementsThanAreKept()
{
    // More distinct statements than the worker keeps prepared, a page read between each
    // two: the statements kept are dropped together while the page's is among the last
    // used, and every read after that reads the same rows.
    QFETCH(int, before);
    TestCache cache;
    // Times one millisecond apart fix the order of the three rows.
    for (qint64 id = 1; id <= 3; ++id)
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(message(id, {{"timestamp", kNow + id}}))));
    // The column name differs from the one in the loop below, so these texts do not repeat there
    // and each counts as a statement of its own.
    for (int i = 0; i < before; ++i)
        awaitTask(cache.db->customSelect(QStringLiteral("SELECT %1 AS before").arg(i)));
    const QList<MessageCacheRow> first = awaitTask(cache.db->messagesPage(7, 10));
    QCOMPARE(first.size(), 3);
    for (int i = 0; i < 300; ++i) {
        const auto rows = awaitTask(cache.db->customSelect(QStringLiteral("SELECT %1 AS n").arg(i)));
        // Checks that the new statement returned its own number and not the result of one prepared
        // earlier.
        QCOMPARE(rows.first().value("n").toInt(), i);
        QCOMPARE(awaitTask(cache.db->messagesPage(7, 10)), first);
    }
    // And the page before a key, read for the first time after them.
    const QList<MessageCacheRow> again = awaitTask(cache.db->messagesPage(7, 2, MessagePageKey{kNow + 3, 3}));
    // The key is that of row 3, so the page holds rows 1 and 2.
    QCOMPARE(again, first.mid(0, 2));
}

// The texts "1", "yes" and "true" count whatever their case, and any number other than zero does.
// Everything else, including null and containers with content, is false.
void TestCacheOperations::readDbBool_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("Yes") << QVariant("Yes") << true;
    QTest::newRow("TRUE") << QVariant("TRUE") << true;
    QTest::newRow("1") << QVariant("1") << true;
    // The text is not trimmed before it is compared, so a leading space makes it false.
    QTest::newRow("space 1") << QVariant(" 1") << false;
    QTest::newRow("0 text") << QVariant("0") << false;
    QTest::newRow("no") << QVariant("no") << false;
    QTest::newRow("0.0") << QVariant(0.0) << false;
    // The real is tested as it is. Cutting it to an integer first would give 0 and turn this case
    // false.
    QTest::newRow("0.5") << QVariant(0.5) << true;
    QTest::newRow("2") << QVariant(2) << true;
    QTest::newRow("-1") << QVariant(-1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("null") << null() << false;
    QTest::newRow("invalid") << QVariant() << false;
    QTest::newRow("list") << QVariant(QVariantList{1}) << false;
    QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << false;
}

void TestCacheOperations::readDbBool()
{
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    QCOMPARE(AppDatabase::_readDbBool(value), expected);
}

// `present` separates "no time" from a time of 0. Where it is false, the number in `expected` is
// only a filler.
void TestCacheOperations::parseTsMillis_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("present");
    // Texts without an offset are read as local time. The expected value is worked out by Qt in
    // the same zone, so the cases hold wherever the test runs.
    const qint64 local = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime).toMSecsSinceEpoch();
    QTest::newRow("space separated, local") << QVariant("2024-05-01 10:00:00") << local << true;
    QTest::newRow("T separated, local") << QVariant("2024-05-01T10:00:00") << local << true;
    QTest::newRow("date only, local") << QVariant("2024-05-01")
                                      << QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() << true;
    QTest::newRow("zulu") << QVariant("2024-05-01T10:00:00Z") << 1'714'557'600'000LL << true;
    // Digits beyond milliseconds are cut and not rounded: .123999 gives 123, not 124.
    QTest::newRow("fraction floors") << QVariant("2024-05-01T10:00:00.123999Z") << 1'714'557'600'123LL << true;
    // An offset is subtracted to reach UTC: 10:00 at -03:00 is 13:00 UTC, and 10:00 at +0130 in
    // the next case is 08:30 UTC.
    QTest::newRow("offset") << QVariant("2024-05-01T10:00:00-03:00") << 1'714'568'400'000LL << true;
    QTest::newRow("offset without colon") << QVariant("2024-05-01T10:00:00+0130") << 1'714'552'200'000LL << true;
    // -1 is a real time here, one millisecond before the epoch, so it cannot serve as a mark for
    // "no value".
    QTest::newRow("before 1970") << QVariant("1969-12-31T23:59:59.999Z") << -1LL << true;
    // An integer passes through without the scaling from seconds that message timestamps get; that
    // step belongs to the message write alone.
    QTest::newRow("integer stays") << QVariant(1'700'000'000LL) << 1'700'000'000LL << true;
    QTest::newRow("date-time value") << QVariant(QDateTime::fromMSecsSinceEpoch(1234, Qt::UTC)) << 1234LL << true;
    QTest::newRow("real") << QVariant(1.5) << 0LL << false;
    QTest::newRow("empty") << QVariant("") << 0LL << false;
    QTest::newRow("null") << null() << 0LL << false;
    QTest::newRow("garbage") << QVariant("ontem") << 0LL << false;
    // A date that does not exist is refused and not carried over into March.
    QTest::newRow("impossible date") << QVariant("2024-02-30") << 0LL << false;
    QTest::newRow("impossible hour") << QVariant("2024-05-01T25:00:00") << 0LL << false;
    QTest::newRow("boolean") << QVariant(true) << 0LL << false;
}

void TestCacheOperations::parseTsMillis()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, expected);
    QFETCH(bool, present);
    // The optional is compared as a whole, so an unparsable value must give no time at all, and a
    // result of 0 would fail.
    QCOMPARE(AppDatabase::_parseTsMillis(value), present ? std::optional<qint64>(expected) : std::nullopt);
}

KOVA_TEST_GUILESS_MAIN(TestCacheOperations)
#include "tst_cache_operations.moc"
