// The sidebar's first rows read ahead at start-up, and the rows model that takes them.

#include "data/local/app_database.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/conversations/data/sidebar_first_page.h"
#include "features/conversations/data/sidebar_rows_model.h"
#include "support/harness/await_task.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

void putConversation(AppDatabase& db, qint64 id, const QString& title)
{
    awaitTask(db.upsertConversation(CacheWriteMaps::conversation(
        {{"id", id}, {"type", "group"}, {"title", title}, {"last_msg_ts", qint64(1'700'000'000'000) + id}})));
}

std::shared_ptr<AppDatabase> cacheWithThreeRows(TestCache& cache)
{
    std::shared_ptr<AppDatabase> db(cache.open());
    for (qint64 id : {1, 2, 3})
        putConversation(*db, id, QStringLiteral("Conversa %1").arg(id));
    return db;
}

} // namespace

class TestSidebarFirstPage : public QObject {
    Q_OBJECT

private slots:
    void rowsReadAheadAreInWhenTheModelStartsFollowing()
    {
        TestCache cache;
        const std::shared_ptr<AppDatabase> db = cacheWithThreeRows(cache);
        auto ahead = std::make_shared<SidebarFirstPage>(db);
        ahead->start();
        QTRY_VERIFY(ahead->ready());

        SidebarRowsModel model(db);
        QSignalSpy replaced(&model, &SidebarRowsModel::rowsReplaced);
        model.setFirstPageReadAhead(ahead);
        model.follow();
        // No turn of the event loop: the rows are in, newest first.
        QVERIFY(model.hasValue());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.keyAt(0), std::optional<qint64>(3));
        QCOMPARE(replaced.count(), 1);
        QVERIFY(!ahead->ready()); // taken once

        // The rest is read as always, and later changes arrive row by row.
        QTRY_VERIFY(model.loaded());
        putConversation(*db, 2, QStringLiteral("Renomeada"));
        QTRY_COMPARE(model.row(2) ? model.row(2)->title : QString(), QStringLiteral("Renomeada"));
    }

    void rowsThatMayBeOutOfDateAreNotTaken_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("the table changed after the read began") << QStringLiteral("changed");
        QTest::newRow("another database") << QStringLiteral("other");
        QTest::newRow("never started") << QStringLiteral("idle");
    }

    void rowsThatMayBeOutOfDateAreNotTaken()
    {
        QFETCH(QString, why);
        TestCache cache;
        const std::shared_ptr<AppDatabase> db = cacheWithThreeRows(cache);
        std::shared_ptr<AppDatabase> followed = db;
        auto ahead = std::make_shared<SidebarFirstPage>(db);
        if (why != QLatin1String("idle")) {
            ahead->start();
            QTRY_VERIFY(ahead->ready());
        }
        if (why == QLatin1String("changed")) {
            QSignalSpy reported(db->changes(), &CacheChangeHub::tableChanged);
            putConversation(*db, 2, QStringLiteral("Renomeada"));
            QTRY_VERIFY(!reported.isEmpty());
        } else if (why == QLatin1String("other")) {
            followed = std::shared_ptr<AppDatabase>(cache.open());
        }

        SidebarRowsModel model(followed);
        model.setFirstPageReadAhead(ahead);
        model.follow();
        QVERIFY(!model.hasValue()); // its own read is under way
        QTRY_VERIFY(model.loaded());
        QCOMPARE(model.rowCount(), 3);
        if (why == QLatin1String("changed"))
            QCOMPARE(model.row(2)->title, QStringLiteral("Renomeada"));
    }
};

KOVA_TEST_GUILESS_MAIN(TestSidebarFirstPage)
#include "tst_sidebar_first_page.moc"
