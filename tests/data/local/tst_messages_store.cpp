/*
 * Runs two data-driven tests on how a MessageWrite meets a stored row. One inserts a sparse write
 * into a cache that is empty or already holds a full row, reads row 1 back as JSON and compares
 * just the keys the data row names. The other compares two records in memory and touches no
 * database. Both begin with the record builders and shape them with small edit functions, so a
 * data row shows what differs.
 */
#include "data/local/app_database.h"
#include "data/local/stores/message_write.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QJsonObject>
#include <QTest>

#include <functional>
#include <optional>

namespace {

using EditWrite = std::function<void(MessageWrite&)>;

// Compared exactly, so the clock must not have moved between the cache's creation and the insert.
const qint64 kStoreNow = 1'700'000'000'000; // FakeClock's start, in milliseconds

/// A stored message with every column set.
MessageWrite storedWrite()
{
    // The values differ from what an insert fills in: "image" against "text", "read" against
    // "sent", 5'000'000'000'000 against kStoreNow. With equal values a kept member would look the
    // same as a defaulted one.
    MessageWrite w;
    w.id = 1;
    w.conversationId = 7;
    w.sender = QStringLiteral("ana");
    w.isRead = true;
    w.clientNonce = QStringLiteral("n-1");
    w.myReaction = QStringLiteral("x");
    w.receiver = QStringLiteral("bia");
    w.body = QStringLiteral("oi");
    w.caption = QStringLiteral("legenda");
    w.fileSize = qint64(100);
    w.audioPlayed = true;
    w.isFavorite = true;
    w.timestamp = qint64(5'000'000'000'000LL);
    w.msgType = QStringLiteral("image");
    w.status = QStringLiteral("read");
    return w;
}

/// A write to row 1 that sets only what the write always writes.
MessageWrite bareWrite()
{
    // Id and conversation match storedWrite(), so the insert lands on the row already there
    // instead of making a second one.
    MessageWrite w;
    w.id = 1;
    w.conversationId = 7;
    w.sender = QStringLiteral("ana");
    return w;
}

// Cuts the row down to the expected keys. A key the row lacks gives an undefined value, which
// QJsonObject does not insert, so a missing column fails the comparison even where null is
// expected.
QJsonObject subsetOf(const QJsonObject& row, const QJsonObject& expected)
{
    QJsonObject out;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        out.insert(it.key(), row.value(it.key()));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(EditWrite)

/// The rules of MessagesStore's write record: which members keep the stored value and
/// which rewrite it, and when a write changes nothing.
class TestMessagesStore : public QObject {
    Q_OBJECT

private slots:
    void insertKeepsOrWrites_data()
    {
        QTest::addColumn<bool>("rowStored");
        QTest::addColumn<EditWrite>("edit");
        QTest::addColumn<QJsonObject>("expected");

        // A column takes exactly its declared type, so lambdas are wrapped in EditWrite before
        // they are streamed.
        const EditWrite none = [](MessageWrite&) {};
        QTest::newRow("absent time and type keep the stored ones")
            << true << none << QJsonObject {{"timestamp", 5'000'000'000'000LL}, {"msgType", "image"}};
        QTest::newRow("absent time and type on a new row")
            << false << none << QJsonObject {{"timestamp", kStoreNow}, {"msgType", "text"}, {"status", "sent"}};
        QTest::newRow("null time is the time of the write")
            << true << EditWrite([](MessageWrite& w) { w.timestamp = nullptr; })
            << QJsonObject {{"timestamp", kStoreNow}};
        QTest::newRow("null type is text")
            << true << EditWrite([](MessageWrite& w) { w.msgType = nullptr; }) << QJsonObject {{"msgType", "text"}};
        QTest::newRow("absent status keeps") << true << none << QJsonObject {{"status", "read"}};
        QTest::newRow("null status is sent")
            << true << EditWrite([](MessageWrite& w) { w.status = nullptr; }) << QJsonObject {{"status", "sent"}};
        QTest::newRow("when-present members absent keep")
            << true << none
            << QJsonObject {{"receiver", "bia"}, {"body", "oi"}, {"caption", "legenda"}, {"fileSize", 100},
                   {"audioPlayed", true}, {"isFavorite", true}};
        // Caption is left out of this write and must survive, which shows that clearing some
        // members does not clear their neighbours.
        QTest::newRow("when-present members null clear")
            << true << EditWrite([](MessageWrite& w) {
                   w.body = nullptr;
                   w.receiver = nullptr;
                   w.fileSize = nullptr;
                   w.audioPlayed = false;
               })
            << QJsonObject {{"body", QJsonValue::Null}, {"receiver", QJsonValue::Null}, {"fileSize", QJsonValue::Null},
                   {"audioPlayed", false}, {"caption", "legenda"}};
        // bareWrite() sets none of these three, yet the stored true, "n-1" and "x" must give way
        // to false, null and null.
        QTest::newRow("always-written members are rewritten")
            << true << none
            << QJsonObject {{"isRead", false}, {"clientNonce", QJsonValue::Null}, {"myReaction", QJsonValue::Null}};
    }

    void insertKeepsOrWrites()
    {
        QFETCH(bool, rowStored);
        QFETCH(EditWrite, edit);
        QFETCH(QJsonObject, expected);
        TestCache cache;
        if (rowStored)
            awaitTask(cache.db->insertMessage(storedWrite()));
        MessageWrite write = bareWrite();
        edit(write);
        awaitTask(cache.db->insertMessage(write));
        const auto row = awaitTask(cache.db->messageById(1));
        // Returns from the test when no row came back, before the dereference below.
        QVERIFY(row);
        QCOMPARE(subsetOf(row->toJson(), expected), expected);
    }

    void changesNothingOver_data()
    {
        QTest::addColumn<EditWrite>("editWrite");
        QTest::addColumn<EditWrite>("editStored");
        QTest::addColumn<bool>("unchanged");

        const EditWrite none = [](MessageWrite&) {};
        QTest::newRow("the same record") << none << none << true;
        // Emptying a member means "not part of this write", unlike assigning nullptr. The stored
        // "delivered" and false therefore do not count as differences.
        QTest::newRow("a member the write leaves out differs") << EditWrite([](MessageWrite& w) {
            w.status = {};
            w.audioPlayed.reset();
        }) << EditWrite([](MessageWrite& s) {
            s.status = QStringLiteral("delivered");
            s.audioPlayed = false;
        }) << true;
        QTest::newRow("a written member differs")
            << EditWrite([](MessageWrite& w) { w.body = QStringLiteral("editada"); }) << none << false;
        // Null is a value to write: over the stored "legenda" it is a change.
        QTest::newRow("a written null over a value")
            << EditWrite([](MessageWrite& w) { w.caption = nullptr; }) << none << false;
        QTest::newRow("an always-written member differs")
            << EditWrite([](MessageWrite& w) { w.myReaction.reset(); }) << none << false;
        QTest::newRow("another row") << EditWrite([](MessageWrite& w) { w.id = 2; }) << none << false;
    }

    void changesNothingOver()
    {
        QFETCH(EditWrite, editWrite);
        QFETCH(EditWrite, editStored);
        QFETCH(bool, unchanged);
        // Both sides begin identical, so the edits are the sole source of any difference.
        MessageWrite write = storedWrite();
        MessageWrite stored = storedWrite();
        editWrite(write);
        editStored(stored);
        QCOMPARE(write.changesNothingOver(stored), unchanged);
    }
};

KOVA_TEST_GUILESS_MAIN(TestMessagesStore)
#include "tst_messages_store.moc"
