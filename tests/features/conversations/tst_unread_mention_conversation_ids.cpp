#include "data/local/app_database.h"
#include "data/local/cache_session.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/conversations/data/unread_mention_conversation_ids.h"
#include "features/profile/data/offline_data.h"
#include "support/harness/await_task.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

QVariantMap mentionSetRow(qint64 id, qint64 conversationId, const QString& sender, const QString& body, bool read = false)
{
    return {{"id", id}, {"conversation_id", conversationId}, {"sender", sender}, {"msg_type", "text"},
        {"timestamp", qint64(1700000000000) + id}, {"message", body}, {"is_read", read}};
}

QList<qint64> sortedIds(const QSet<qint64>& ids)
{
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

// The sidebar's set of conversations with an unread mention of the user ("eu"), against a
// real cache: read whole once, then kept up to date from the rows each write touched.
class TestUnreadMentionConversationIds : public QObject {
    Q_OBJECT

    enum Change {
        MentionArrives,
        OtherNameArrives,
        OwnMentionArrives,
        MentionRead,
        MentionEditedAway,
        MentionEditedIn,
        MentionDeleted,
        OneOfTwoRead,
        OfflineDataCleared,
        CacheEmptied,
        SignedOut,
    };

private slots:
    void followsTheWrites_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QList<qint64>>("expected");
        // At the start: a mention in 5, two in 8 (one in capitals), and none in 6 and 7.
        QTest::newRow("a mention arrives") << int(MentionArrives) << QList<qint64>{5, 8, 9};
        QTest::newRow("another name arrives") << int(OtherNameArrives) << QList<qint64>{5, 8};
        QTest::newRow("the user's own mention arrives") << int(OwnMentionArrives) << QList<qint64>{5, 8};
        QTest::newRow("a mention is read") << int(MentionRead) << QList<qint64>{8};
        QTest::newRow("a mention is edited away") << int(MentionEditedAway) << QList<qint64>{8};
        QTest::newRow("a message is edited into a mention") << int(MentionEditedIn) << QList<qint64>{5, 6, 8};
        QTest::newRow("a mention is deleted") << int(MentionDeleted) << QList<qint64>{8};
        QTest::newRow("one of two mentions is read") << int(OneOfTwoRead) << QList<qint64>{5, 8};
        QTest::newRow("the offline data is cleared") << int(OfflineDataCleared) << QList<qint64>{};
        QTest::newRow("the cache is emptied") << int(CacheEmptied) << QList<qint64>{};
        QTest::newRow("sign-out") << int(SignedOut) << QList<qint64>{};
    }
    void followsTheWrites()
    {
        QFETCH(int, change);
        QFETCH(QList<qint64>, expected);
        TestCache cache;
        std::shared_ptr<AppDatabase> db(cache.open());
        const auto put = [&](const QVariantMap& row) { awaitTask(db->insertMessage(CacheWriteMaps::message(row))); };
        put(mentionSetRow(1, 5, "ana", "oi @eu, tudo bem?"));
        put(mentionSetRow(2, 6, "ana", "fala com @eudoxia"));
        put(mentionSetRow(3, 7, "eu", "eu mesmo @eu"));
        put(mentionSetRow(4, 8, "bob", "@EU olha isso"));
        put(mentionSetRow(5, 8, "bob", "@eu de novo"));
        put(mentionSetRow(6, 6, "bob", "@eu lida", true));

        UnreadMentionConversationIds set(db, QStringLiteral("eu"));
        QSignalSpy changed(&set, &UnreadMentionConversationIds::idsChanged);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(sortedIds(set.ids()), (QList<qint64>{5, 8}));

        switch (Change(change)) {
        case MentionArrives:
            put(mentionSetRow(10, 9, "caio", "@eu!"));
            break;
        case OtherNameArrives:
            put(mentionSetRow(10, 9, "caio", "@eudoxia!"));
            break;
        case OwnMentionArrives:
            put(mentionSetRow(10, 9, "eu", "@eu"));
            break;
        case MentionRead:
            put(mentionSetRow(1, 5, "ana", "oi @eu, tudo bem?", true));
            break;
        case MentionEditedAway:
            put(mentionSetRow(1, 5, "ana", "oi, tudo bem?"));
            break;
        case MentionEditedIn:
            put(mentionSetRow(2, 6, "ana", "fala com @eu"));
            break;
        case MentionDeleted:
            awaitTask(db->deleteMessage(1));
            break;
        case OneOfTwoRead:
            put(mentionSetRow(4, 8, "bob", "@EU olha isso", true));
            break;
        case OfflineDataCleared:
            awaitTask(OfflineData::clear(db));
            break;
        case CacheEmptied:
            awaitTask(db->clearOfflineData());
            break;
        case SignedOut:
            awaitTask(CacheSession::close(db, true));
            break;
        }
        awaitTask(db->messageById(0)); // every read the write caused has been applied
        QCOMPARE(sortedIds(set.ids()), expected);
        const bool setChanged = expected != QList<qint64>{5, 8};
        QCOMPARE(changed.count(), setChanged ? 2 : 1); // only a change of the set is told
    }

    void looksOnlyAtTheRowsAWriteTouched()
    {
        TestCache cache;
        std::shared_ptr<AppDatabase> db(cache.open());
        awaitTask(db->insertMessage(CacheWriteMaps::message(mentionSetRow(1, 5, "ana", "@eu"))));
        UnreadMentionConversationIds set(db, QStringLiteral("eu"));
        QSignalSpy changed(&set, &UnreadMentionConversationIds::idsChanged);
        QTRY_COMPARE(changed.count(), 1);

        // A mention this instance's writes never named (another instance over the same file
        // wrote it) is left alone when a write touches other rows...
        awaitTask(cache.db->insertMessage(CacheWriteMaps::message(mentionSetRow(2, 12, "ana", "@eu"))));
        awaitTask(db->insertMessage(CacheWriteMaps::message(mentionSetRow(3, 9, "caio", "@eu"))));
        awaitTask(db->messageById(0));
        QCOMPARE(sortedIds(set.ids()), (QList<qint64>{5, 9}));
        // ...and found by the next whole read.
        UnreadMentionConversationIds fresh(db, QStringLiteral("eu"));
        QSignalSpy freshChanged(&fresh, &UnreadMentionConversationIds::idsChanged);
        QTRY_COMPARE(freshChanged.count(), 1);
        QCOMPARE(sortedIds(fresh.ids()), (QList<qint64>{5, 9, 12}));
    }

    void nobodySignedInIsEmptyForGood()
    {
        TestCache cache;
        std::shared_ptr<AppDatabase> db(cache.open());
        UnreadMentionConversationIds set(db, QString());
        QSignalSpy changed(&set, &UnreadMentionConversationIds::idsChanged);
        awaitTask(db->insertMessage(CacheWriteMaps::message(mentionSetRow(1, 5, "ana", "@eu"))));
        awaitTask(db->messageById(0));
        QVERIFY(set.ids().isEmpty());
        QCOMPARE(changed.count(), 0);
    }
};

KOVA_TEST_GUILESS_MAIN(TestUnreadMentionConversationIds)
#include "tst_unread_mention_conversation_ids.moc"
