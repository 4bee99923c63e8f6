/*
 * Damages real cache files and checks what later openings make of them. A damage run fills a
 * cache, asks SQLite which pages hold what, closes the database and only then overwrites or
 * truncates the file, because the layout can be read only while the file is sound. Reopening
 * through TestCache sets recovery going, and its result is read from the rows of the cache, the
 * copies beside it and the check mark file. Other cases cover a mark on a sound file, the age
 * limit of the copies and a file opened twice at once.
 */
#include "data/local/app_database.h"
#include "data/local/cache_recovery.h"
#include "data/local/database_failure.h"
#include "data/local/stores/cache_write_maps.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

namespace {

constexpr qint64 kRecoveryConversation = 5;
constexpr int kRecoveryHistory = 400;

// The first two kinds are noticed when the file is opened. The page kinds leave the rest of the
// file intact and show only when a statement reads the page concerned.
enum class Damage { cutShort, garbage, tablePage, indexPage };

// The text is repeated 20 times to make rows large: id 400 gets 260 characters, and the whole
// history about 100,000, which spreads it over many leaf pages.
MessageWrite recoveryMessage(qint64 id, const QString& status)
{
    return CacheWriteMaps::message({{"id", id},
                                    {"conversation_id", kRecoveryConversation},
                                    {"sender", "eu"},
                                    {"msg_type", "text"},
                                    {"status", status},
                                    {"client_nonce", QStringLiteral("n%1").arg(id)},
                                    {"message", QStringLiteral("mensagem %1 ").arg(id).repeated(20)},
                                    {"timestamp", 1'700'000'000'000LL + id}});
}

// A cache as the program leaves it: a group, its owner, three unsent messages (queued,
// sending, failed) and a history long enough to span many pages.
void fillRecoveryCache(AppDatabase& db)
{
    awaitTask(db.upsertConversation(CacheWriteMaps::conversation(
        {{"id", kRecoveryConversation}, {"type", "group"}, {"title", "Equipa"}, {"updated_at", 1}})));
    awaitTask(db.customStatement(QStringLiteral("INSERT INTO \"sync_state\" (\"key\") VALUES (?1)"),
                                 {QStringLiteral("cache_owner:eu")}, CacheTable::SyncState));
    // Negative ids sort before the history, which starts at 1, so these three rows sit together at
    // the left end of the table. The layout below relies on that.
    awaitTask(db.insertMessage(recoveryMessage(-1, QStringLiteral("queued"))));
    awaitTask(db.insertMessage(recoveryMessage(-2, QStringLiteral("sending"))));
    awaitTask(db.insertMessage(recoveryMessage(-3, QStringLiteral("failed"))));
    awaitTask(db.transaction([](CacheOperations& ops) {
        for (qint64 id = 1; id <= kRecoveryHistory; ++id)
            ops.messages().insert(recoveryMessage(id, QStringLiteral("read")));
    }));
}

// Reads one integer per row. A QVariantMap is sorted by column name, so first() is the wanted
// value only when the query selects a single column.
QList<qint64> recoveryInts(AppDatabase& db, const QString& sql, const QVariantList& parameters = {})
{
    QList<qint64> values;
    for (const QVariantMap& row : awaitTask(db.customSelect(sql, parameters)))
        values.append(row.first().toLongLong());
    return values;
}

// The leaf pages of a table or index, left to right.
QList<qint64> recoveryLeaves(AppDatabase& db, const QString& name)
{
    // The path column of dbstat describes the way from the root to a page, so sorting by it gives
    // key order rather than order in the file. A tree that fits in one page yields its root as its
    // only leaf.
    return recoveryInts(db,
                        QStringLiteral("SELECT \"pageno\" FROM \"dbstat\" WHERE \"name\" = ?1 AND \"pagetype\" = 'leaf' "
                                       "ORDER BY \"path\""),
                        {name});
}

struct RecoveryLayout {
    qint64 pageSize = 0;
    qint64 pages = 0;
    // Stays 0 for cutShort and garbage, which do not aim at a single page.
    qint64 damagedPage = 0; // 1-based
    QList<qint64> readBack;      // the pages the unsent messages, their group and owner are read from
    qint64 lastPageReadBack = 0;
};

// Must run on the open, undamaged database. The page to damage is the middle leaf, such as the
// sixteenth of 30, which keeps it away from the leftmost one with the unsent messages.
RecoveryLayout recoveryLayout(AppDatabase& db, Damage damage)
{
    RecoveryLayout layout;
    layout.pageSize = recoveryInts(db, QStringLiteral("PRAGMA page_size")).first();
    layout.pages = recoveryInts(db, QStringLiteral("PRAGMA page_count")).first();
    const QList<qint64> table = recoveryLeaves(db, QStringLiteral("messages_cache"));
    const QList<qint64> index = recoveryLeaves(db, QStringLiteral("messages_cache_conversation_page"));
    if (damage == Damage::tablePage)
        layout.damagedPage = table.at(table.size() / 2);
    else if (damage == Damage::indexPage)
        layout.damagedPage = index.at(index.size() / 2);
    // Unsent messages have the lowest ids: the leftmost leaf.
    QList<qint64> needed = recoveryInts(db, QStringLiteral("SELECT \"rootpage\" FROM \"sqlite_schema\" WHERE \"rootpage\" > 0"));
    // The root pages gathered above are needed to enter the trees at all; views and triggers have
    // no root page and are filtered out by the condition. From the message table only the first
    // leaf is added, since the rest is history that may be lost.
    needed.append(table.first());
    needed.append(recoveryLeaves(db, QStringLiteral("conversations_cache")));
    needed.append(recoveryLeaves(db, QStringLiteral("sync_state")));
    layout.readBack = needed;
    // Page numbers follow the order of allocation, not of keys, so the highest one has to be
    // searched for. A cut after it leaves the listed pages whole.
    layout.lastPageReadBack = *std::max_element(needed.cbegin(), needed.cend());
    return layout;
}

void damageRecoveryFile(const QString& path, Damage damage, const RecoveryLayout& layout)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Exactly one page of junk: with 4096-byte pages, the four letters are repeated 1024 times.
    const QByteArray junk = QByteArray("junk").repeated(int(layout.pageSize / 4));
    switch (damage) {
    case Damage::cutShort:
        // Cut in the middle of a page, past everything the unsent messages need.
        QVERIFY(layout.lastPageReadBack + 2 < layout.pages);
        // Pages up to lastPageReadBack stay whole and 100 bytes of the next one remain. With 20
        // such pages of 4096 bytes the file ends at 82,020 bytes.
        QVERIFY(file.resize(layout.lastPageReadBack * layout.pageSize + 100));
        break;
    case Damage::garbage:
        // Page 1 with the SQLite header is overwritten as well, so the file is no longer
        // recognisable as a database and no message can be read back.
        for (qint64 page = 0; page < layout.pages; ++page)
            QCOMPARE(file.write(junk), junk.size());
        break;
    case Damage::tablePage:
    case Damage::indexPage:
        // If the fill were too small, the middle leaf could be one the unsent messages need, and
        // the case would then test something else.
        QVERIFY(!layout.readBack.contains(layout.damagedPage));
        // SQLite numbers pages from 1, so page 1 begins at offset 0 and page 12 at 11 page sizes.
        QVERIFY(file.seek((layout.damagedPage - 1) * layout.pageSize));
        QCOMPARE(file.write(junk), junk.size());
        break;
    }
}

// The damaged copies set aside, without their side files.
QStringList recoveryAsideFiles(const TestCache& cache)
{
    QStringList copies;
    for (const QString& name :
         QFileInfo(cache.path()).dir().entryList({QStringLiteral("tembrix_chat.db.damaged-*")}, QDir::Files)) {
        // The name pattern also matches the side files, so a copy with both of them would
        // otherwise count as three.
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
            copies.append(name);
    }
    return copies;
}

} // namespace

// Lets a Damage value travel through the test's data columns. The macro specialises a Qt template
// and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Damage)

// A cache file found damaged is moved aside and rebuilt, and the messages the server never
// received come back from the damaged copy wherever it can still be read.
class TestCacheRecovery : public QObject {
    Q_OBJECT

private slots:
    void damagedCacheIsRebuiltKeepingUnsentMessages_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<bool>("foundAtOpening");
        QTest::addColumn<QList<qint64>>("unsentKept");

        // Ascending, to match the ORDER BY of the query it is compared with.
        const QList<qint64> all{-3, -2, -1};
        QTest::newRow("file cut short") << Damage::cutShort << true << all;
        QTest::newRow("not a database") << Damage::garbage << true << QList<qint64>();
        QTest::newRow("junk over a page of history") << Damage::tablePage << false << all;
        QTest::newRow("junk over an index page") << Damage::indexPage << false << all;
    }

    void damagedCacheIsRebuiltKeepingUnsentMessages()
    {
        QFETCH(Damage, damage);
        QFETCH(bool, foundAtOpening);
        QFETCH(QList<qint64>, unsentKept);

        LogCapture log;
        TestCache cache;
        fillRecoveryCache(*cache.db);
        const RecoveryLayout layout = recoveryLayout(*cache.db, damage);
        cache.db->close();
        damageRecoveryFile(cache.path(), damage, layout);
        // A failed QVERIFY in a helper returns only from that helper, so the test has to stop
        // itself before it opens a file that was not damaged as planned.
        if (QTest::currentTestFailed())
            return;

        cache.db = cache.open();
        if (!foundAtOpening) {
            // This start meets the damage only when a statement reads the damaged page:
            // the statement fails, the program goes on, and the next start checks the file.
            QVERIFY(recoveryAsideFiles(cache).isEmpty());
            bool metDamage = false;
            // One statement for each kind of page damage. Summing the body lengths forces a read
            // of the table's leaves, which a bare count could avoid by using an index. INDEXED BY
            // ties the second statement to the index under test. Only one of them has to fail.
            for (const QString& sql : {QStringLiteral("SELECT sum(length(\"body\")) FROM \"messages_cache\""),
                                       QStringLiteral("SELECT count(*) FROM \"messages_cache\" INDEXED BY "
                                                      "\"messages_cache_conversation_page\" WHERE \"conversation_id\" = 5 "
                                                      "AND \"timestamp\" > 0")}) {
                try {
                    awaitTask(cache.db->customSelect(sql));
                } catch (const DatabaseException& e) {
                    QVERIFY2(DatabaseFailure::isDamage(e), e.what());
                    metDamage = true;
                }
            }
            QVERIFY(metDamage);
            // The failed statement leaves the mark behind, and the mark is what makes the
            // following start check the file.
            QVERIFY(QFile::exists(CacheRecovery::checkMarkPath(cache.path())));
            QVERIFY(log.has(QStringLiteral("[cache] the cache file is damaged")));
            cache.db->close();
            cache.db = cache.open();
        }

        // A fresh cache, with what the server never received.
        QCOMPARE(recoveryInts(*cache.db, QStringLiteral("SELECT \"id\" FROM \"messages_cache\" ORDER BY \"id\"")),
                 unsentKept);
        // The damaged file is kept as a single copy, and the mark is gone, so later starts do not
        // repeat the check.
        QCOMPARE(recoveryAsideFiles(cache).size(), 1);
        QVERIFY(!QFile::exists(CacheRecovery::checkMarkPath(cache.path())));
        QVERIFY(log.has(QStringLiteral("[cache] the cache file was damaged")));
        // Skipped for the garbage case, where nothing came back. Otherwise the comparison of ids
        // above has already shown that the rows dereferenced here exist.
        if (!unsentKept.isEmpty()) {
            const std::optional<MessageCacheRow> queued = awaitTask(cache.db->messageById(-1));
            QCOMPARE(queued->status, QStringLiteral("queued"));
            QCOMPARE(queued->clientNonce, std::optional<QString>(QStringLiteral("n-1")));
            QCOMPARE(queued->body, std::optional<QString>(QStringLiteral("mensagem -1 ").repeated(20)));
            QCOMPARE(awaitTask(cache.db->messageById(-2))->status, QStringLiteral("sending"));
            // Three unsent messages came back but one is queued: the sending and failed ones must
            // not slip into the queue through recovery.
            QCOMPARE(awaitTask(cache.db->queuedMessages()).size(), 1);
            QVERIFY(awaitTask(cache.db->conversationById(kRecoveryConversation)));
            QCOMPARE(recoveryInts(*cache.db, QStringLiteral("SELECT count(*) FROM \"sync_state\" WHERE \"key\" = ?1"),
                                  {QStringLiteral("cache_owner:eu")}),
                     QList<qint64>{1});
        }

        // The new cache takes writes, and the next start finds nothing to do.
        awaitTask(cache.db->insertMessage(recoveryMessage(7, QStringLiteral("sent"))));
        // Id 7 belonged to the history that was not carried over, so the row found here comes from
        // the new insert.
        QVERIFY(awaitTask(cache.db->messageById(7)));
        cache.db->close();
        cache.db = cache.open();
        QVERIFY(awaitTask(cache.db->messageById(7)));
        // Still the one copy from before: the rebuilt file was not set aside in its turn.
        QCOMPARE(recoveryAsideFiles(cache).size(), 1);
    }

    void soundCacheWithAStaleMarkIsKept()
    {
        TestCache cache;
        fillRecoveryCache(*cache.db);
        cache.db->close();
        CacheRecovery::markForCheck(cache.path(), QStringLiteral("test"));
        QVERIFY(QFile::exists(CacheRecovery::checkMarkPath(cache.path())));

        cache.db = cache.open();
        // The full 403 rows, 400 of history and three unsent, show that the check kept the file
        // instead of rebuilding it from the unsent messages alone.
        QCOMPARE(recoveryInts(*cache.db, QStringLiteral("SELECT count(*) FROM \"messages_cache\"")),
                 QList<qint64>{kRecoveryHistory + 3});
        QVERIFY(!QFile::exists(CacheRecovery::checkMarkPath(cache.path())));
        QVERIFY(recoveryAsideFiles(cache).isEmpty());
    }

    void damagedCopiesAreRemovedAfterAWeek()
    {
        // The copies hold the user's messages: they stay a week (by the time in their
        // name), then the next start removes them with their side files.
        TestCache cache;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto copy = [&](const QDateTime& at, const QString& tail) {
            return cache.path() + QStringLiteral(".damaged-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss")) + tail;
        };
        // Two minutes past the limit, to test close to the boundary, while the 30-day copies are
        // far beyond it.
        const QDateTime overAWeek = now.addDays(-CacheRecovery::kDamagedCopyDays).addSecs(-120);
        const QStringList expired{copy(now.addDays(-30), QString()), copy(now.addDays(-30), QStringLiteral("-wal")),
                                  copy(overAWeek, QStringLiteral("-2")), copy(overAWeek, QStringLiteral("-2-shm"))};
        // These must survive for different reasons: the first two are too young, the third has no
        // readable time in its name, and the last belongs to another database although its date is
        // long past.
        const QStringList kept{copy(now.addDays(-6), QString()), copy(now.addDays(-6), QStringLiteral("-wal")),
                               cache.path() + QStringLiteral(".damaged-unknown"),
                               QFileInfo(cache.path()).absolutePath() + QStringLiteral("/other.db.damaged-20000101-000000")};
        // The files are written now, so their modification times are all fresh and only the names
        // can tell the expired ones apart.
        for (const QString& path : expired + kept) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mensagem guardada");
        }

        // This is the first statement sent to the cache once the files exist. It finds no message,
        // as nothing was inserted, and the removal must be complete when it has answered.
        QVERIFY(!awaitTask(cache.db->messageById(1)));
        for (const QString& path : expired)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        for (const QString& path : kept)
            QVERIFY2(QFile::exists(path), qPrintable(path));
    }

    void aFileInUseIsNeverMovedAway()
    {
        // A second connection of this process to a file the first one holds open does not
        // check it, whatever the mark says: moving the file would split the two.
        TestCache cache;
        fillRecoveryCache(*cache.db);
        CacheRecovery::markForCheck(cache.path(), QStringLiteral("test"));
        // Opened while the first connection still holds the file. Reading message 1 through it
        // shows that both see the same data.
        const std::unique_ptr<AppDatabase> second = cache.open();
        QVERIFY(awaitTask(second->messageById(1)));
        // The mark has to outlast this opening, or the check it asks for would be lost.
        QVERIFY(QFile::exists(CacheRecovery::checkMarkPath(cache.path())));
        second->close();
        // With both connections closed nobody holds the file, so the next opening can carry out
        // the postponed check and clear the mark.
        cache.db->close();
        cache.db = cache.open();
        QVERIFY(awaitTask(cache.db->messageById(1)));
        QVERIFY(!QFile::exists(CacheRecovery::checkMarkPath(cache.path())));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
KOVA_TEST_GUILESS_MAIN(TestCacheRecovery)
#include "tst_cache_recovery.moc"
