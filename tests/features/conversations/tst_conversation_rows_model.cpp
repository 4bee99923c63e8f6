/*
 * Checks that a list model turns each newly applied list into the expected row signals, and that
 * its roles then return the new content. Small helpers build rows from bare ids and read the ids
 * back through the model. Each test applies a starting list, attaches signal spies, applies a
 * second list or changes the day, and then compares both the signal counts and the resulting data.
 */
#include "features/conversations/presentation/conversation_rows_model.h"
#include "support/harness/test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

ConversationTileRow rowsModelRow(qint64 id, const QString& preview = QStringLiteral("oi"))
{
    // Fields not set here keep their defaults, so two rows built from the same id and preview
    // compare as unchanged. changedRowsOnly depends on that to see a single dataChanged.
    ConversationTileRow row;
    row.conversation.id = id;
    row.conversation.title = QStringLiteral("c%1").arg(id);
    row.conversation.lastPreview = preview;
    row.name = row.conversation.title;
    row.avatarName = row.conversation.title;
    row.preview = preview;
    return row;
}

QList<ConversationTileRow> rowsModelRows(const QList<qint64>& ids)
{
    QList<ConversationTileRow> rows;
    for (qint64 id : ids)
        rows << rowsModelRow(id);
    return rows;
}

QList<qint64> rowsModelIds(const ConversationRowsModel& model)
{
    QList<qint64> ids;
    // Ids are read through data() and IdRole, so the comparison sees what a view would see rather
    // than the list that was passed in.
    for (int i = 0; i < model.rowCount(); ++i)
        ids << model.data(model.index(i), ConversationRowsModel::IdRole).toLongLong();
    return ids;
}

} // namespace

// The rows model follows each new list with row-level changes, never a reset for a few rows.
class TestConversationRowsModel : public QObject {
    Q_OBJECT

private slots:
    void followsEveryList_data()
    {
        QTest::addColumn<QList<qint64>>("from");
        QTest::addColumn<QList<qint64>>("to");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::newRow("same order") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2, 3} << 0 << 0 << 0;
        QTest::newRow("last to the top: one move") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{5, 1, 2, 3, 4} << 1 << 0 << 0;
        QTest::newRow("top to the bottom: one move") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{2, 3, 4, 5, 1} << 1 << 0 << 0;
        QTest::newRow("middle up") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{1, 4, 2, 3, 5} << 1 << 0 << 0;
        QTest::newRow("a new row") << QList<qint64>{1, 2} << QList<qint64>{3, 1, 2} << 0 << 1 << 0;
        QTest::newRow("a row left") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 3} << 0 << 0 << 1;
        // The counts are signals, not rows: 2 and 3 are neighbours and leave in one rowsRemoved.
        QTest::newRow("rows left together") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{1, 4} << 0 << 0 << 1;
        // Rows 2 and 3 leave as one range, 4 moves above 1, and 5 and 6 arrive at opposite ends,
        // which makes one remove, one move and two inserts.
        QTest::newRow("everything at once") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{5, 4, 1, 6} << 1 << 2 << 1;
        // Unlike removals, neighbouring new rows are not merged: two rows give two rowsInserted
        // signals.
        QTest::newRow("from nothing") << QList<qint64>{} << QList<qint64>{1, 2} << 0 << 2 << 0;
        QTest::newRow("to nothing") << QList<qint64>{1, 2} << QList<qint64>{} << 0 << 0 << 1;
        // Three moves are enough for four rows, because one row can stay where it is while the
        // others move around it.
        QTest::newRow("reversed") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{4, 3, 2, 1} << 3 << 0 << 0;
    }
    void followsEveryList()
    {
        QFETCH(QList<qint64>, from);
        QFETCH(QList<qint64>, to);
        QFETCH(int, moves);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        ConversationRowsModel model;
        // The tester is attached before the first apply, so it checks the model's signals and
        // indexes during both lists and reports a broken rule as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.apply(rowsModelRows(from));
        // The spies start after the first apply. Otherwise the inserts that load the starting list
        // would be counted too.
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.apply(rowsModelRows(to));
        QCOMPARE(rowsModelIds(model), to);
        QCOMPARE(moved.count(), moves);
        QCOMPARE(inserted.count(), inserts);
        QCOMPARE(removed.count(), removes);
        QCOMPARE(reset.count(), 0);
    }

    void changedRowsOnly()
    {
        ConversationRowsModel model;
        model.apply(rowsModelRows({1, 2, 3}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QList<ConversationTileRow> next = rowsModelRows({1, 2, 3});
        next[1].conversation.isPinned = true; // a flag alone is a change
        model.apply(next);
        QCOMPARE(changed.count(), 1);
        // Argument 0 of dataChanged is the top left index, so this shows the signal starts at the
        // pinned row.
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QVERIFY(model.data(model.index(1), ConversationRowsModel::PinnedRole).toBool());

        // A moved row with a new preview is moved and redrawn.
        changed.clear();
        next = rowsModelRows({1, 2, 3});
        next.move(2, 0);
        // After the move, index 0 holds id 3, so the replacement keeps that id and changes only
        // the preview.
        next[0] = rowsModelRow(3, QStringLiteral("nova"));
        model.apply(next);
        // The parentheses keep the commas inside the braces from being taken as separate macro
        // arguments.
        QCOMPARE(rowsModelIds(model), (QList<qint64>{3, 1, 2}));
        QCOMPARE(model.data(model.index(0), ConversationRowsModel::PreviewRole).toString(), u"nova"_qs);
    }

    void aNewDayRedrawsTheTimes()
    {
        ConversationRowsModel model;
        QList<ConversationTileRow> rows = rowsModelRows({1});
        rows[0].conversation.lastMessageAt = QDateTime(QDate(2026, 6, 14), QTime(9, 30));
        // Setting the day by hand keeps the expected text independent of the clock: a message from
        // the same day shows its time.
        model.setToday(QDate(2026, 6, 14));
        model.apply(rows);
        QCOMPARE(model.data(model.index(0), ConversationRowsModel::TimeTextRole).toString(), u"09:30"_qs);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // No list is applied again. The day change alone must announce the row, whose text goes
        // from 09:30 to Ontem.
        model.setToday(QDate(2026, 6, 15));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.data(model.index(0), ConversationRowsModel::TimeTextRole).toString(), u"Ontem"_qs);
    }
};

KOVA_TEST_GUILESS_MAIN(TestConversationRowsModel)
#include "tst_conversation_rows_model.moc"
