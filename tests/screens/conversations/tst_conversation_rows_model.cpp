/*
 * Feeds rows to the conversation rows model, as whole lists through apply() and one at a time
 * through place() and remove(), and compares the ids read back and the signals sent. The builder
 * functions make rows whose content depends only on their arguments, so two rows built alike count
 * as unchanged. Where signals are counted, the spies are attached after the starting list is
 * applied, which keeps the first fill out of the numbers. The last tests cover the time text,
 * which depends on the day given to setToday() and on the local time zone.
 */
#include "screens/conversations/conversation_rows_model.h"
#include "support/harness/test_main.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <numeric>
#include <time.h>

namespace {

// Title, name and avatar name all come from the id, such as "c3" for 3, and the preview is set on
// both the conversation and the row. A second call with the same arguments gives an equal row,
// which the cases expecting no signal rely on.
ConversationTileRow rowsModelRow(qint64 id, const QString& preview = QStringLiteral("oi"))
{
    ConversationTileRow row;
    row.conversation.id = id;
    row.conversation.title = QStringLiteral("c%1").arg(id);
    row.conversation.lastPreview = preview;
    row.name = row.conversation.title;
    row.avatarName = row.conversation.title;
    row.preview = preview;
    return row;
}

// Keeps the order of the ids and sets no message times, so apply() is judged by the order of the
// list it gets.
QList<ConversationTileRow> rowsModelRows(const QList<qint64>& ids)
{
    QList<ConversationTileRow> rows;
    for (qint64 id : ids)
        rows << rowsModelRow(id);
    return rows;
}

// Five rows in sidebar order: row k's last message is at minute 100 - 10k.
const QDateTime kRowsModelBase(QDate(2026, 6, 14), QTime(8, 0));

// Minutes count from 08:00 on the base day, so minute 95 means a last message at 09:35. A later
// minute belongs higher in the list, unless a pin decides first.
ConversationTileRow rowsModelTimedRow(qint64 id, int minute, bool pinned = false,
                                      const QString& preview = QStringLiteral("oi"))
{
    ConversationTileRow row = rowsModelRow(id, preview);
    row.conversation.lastMessageAt = kRowsModelBase.addSecs(minute * 60);
    row.conversation.isPinned = pinned;
    return row;
}

QList<ConversationTileRow> rowsModelOrderedRows()
{
    QList<ConversationTileRow> rows;
    // Ids 1 to 5 get minutes 90, 80, 70, 60 and 50. The gaps leave room to place a row between two
    // others, as minute 75 does between rows 2 and 3.
    for (qint64 id = 1; id <= 5; ++id)
        rows << rowsModelTimedRow(id, int(100 - 10 * id));
    return rows;
}

QList<qint64> rowsModelIds(const ConversationRowsModel& model)
{
    QList<qint64> ids;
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
        // The three numbers count signals, not rows: neighbouring rows that come or go together
        // are expected in a single signal.
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::newRow("same order") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2, 3} << 0 << 0 << 0;
        // Only row 5 changes its place relative to the others, so shifting the other four down one
        // by one would fail here.
        QTest::newRow("last to the top: one move") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{5, 1, 2, 3, 4} << 1 << 0 << 0;
        QTest::newRow("top to the bottom: one move") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{2, 3, 4, 5, 1} << 1 << 0 << 0;
        QTest::newRow("middle up") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{1, 4, 2, 3, 5} << 1 << 0 << 0;
        QTest::newRow("a new row") << QList<qint64>{1, 2} << QList<qint64>{3, 1, 2} << 0 << 1 << 0;
        QTest::newRow("a row left") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 3} << 0 << 0 << 1;
        // Rows 2 and 3 are neighbours, so one rowsRemoved must cover both.
        QTest::newRow("rows left together") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{1, 4} << 0 << 0 << 1;
        // Rows 2 and 3 go as one block, leaving 1, 4; one move turns that into 4, 1; then 5 at the
        // front and 6 at the end are two separate inserts.
        QTest::newRow("everything at once") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{5, 4, 1, 6} << 1 << 2 << 1;
        QTest::newRow("from nothing: one insert") << QList<qint64>{} << QList<qint64>{1, 2} << 0 << 1 << 0;
        QTest::newRow("to nothing") << QList<qint64>{1, 2} << QList<qint64>{} << 0 << 0 << 1;
        // In a full reversal no two rows keep their relative order, so just one row can stay put
        // and the other three have to move.
        QTest::newRow("reversed") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{4, 3, 2, 1} << 3 << 0 << 0;
        QTest::newRow("new rows together: one insert") << QList<qint64>{1, 2} << QList<qint64>{1, 2, 3, 4, 5} << 0 << 1 << 0;
        // Rows 2 and 3 go between 1 and 4, while 5 and 6 follow 4: two gaps, two inserts.
        QTest::newRow("new rows in two places") << QList<qint64>{1, 4} << QList<qint64>{1, 2, 3, 4, 5, 6} << 0 << 2 << 0;
        // The sidebar's first page, then every row: far more new rows than moves allowed.
        QList<qint64> page(100);
        std::iota(page.begin(), page.end(), 1);
        QList<qint64> every(5000);
        std::iota(every.begin(), every.end(), 1);
        // The ids 101 to 5000 form one unbroken run after the first hundred, so 4900 new rows
        // still have to arrive in a single insert.
        QTest::newRow("a first page, then every row") << page << every << 0 << 1 << 0;
    }
    void followsEveryList()
    {
        QFETCH(QList<qint64>, from);
        QFETCH(QList<qint64>, to);
        QFETCH(int, moves);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        ConversationRowsModel model;
        // The tester checks the model's own consistency on every signal and reports a breach as a
        // test failure. It is created before the first apply(), so the first fill is checked as
        // well.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.apply(rowsModelRows(from));
        // Attached only now, so the inserts that filled the model with the starting list are not
        // counted.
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

    // One changed row placed by the sidebar's order: never a reset, at most one move and
    // one dataChanged.
    void placesOneRow_data()
    {
        // When this is true only the id matters: the test calls remove() and the minute, pin and
        // preview of the case are fillers.
        QTest::addColumn<bool>("removal");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        // Counts dataChanged signals. A row that is new or leaves expects none, since its insert
        // or removal already tells the view.
        QTest::addColumn<int>("changes");
        const QString oi = QStringLiteral("oi");
        const QString nova = QStringLiteral("nova");
        // Minute 95 is later than the 90 of row 1, so row 5 passes all the others.
        QTest::newRow("the oldest gets a message: to the top")
            << false << qint64(5) << 95 << false << nova << QList<qint64>{5, 1, 2, 3, 4} << 1 << 0 << 0 << 1;
        // Minute 55 lies between row 4 at 60 and row 5 at 50, so row 1 stops just above row 5. The
        // new time alone counts as a change of content.
        QTest::newRow("the top one gets older: down among the others")
            << false << qint64(1) << 55 << false << oi << QList<qint64>{2, 3, 4, 1, 5} << 1 << 0 << 0 << 1;
        QTest::newRow("to the bottom") << false << qint64(1) << 10 << false << oi << QList<qint64>{2, 3, 4, 5, 1} << 1
                                       << 0 << 0 << 1;
        QTest::newRow("one place up") << false << qint64(3) << 85 << false << oi << QList<qint64>{1, 3, 2, 4, 5} << 1
                                      << 0 << 0 << 1;
        // Minute 70 is the time row 3 already has, so only its text differs and no move may be
        // sent.
        QTest::newRow("same place, new preview") << false << qint64(3) << 70 << false << nova
                                                 << QList<qint64>{1, 2, 3, 4, 5} << 0 << 0 << 0 << 1;
        // This row equals the one the model holds, so placing it must send nothing at all.
        QTest::newRow("same place, nothing new") << false << qint64(3) << 70 << false << oi
                                                 << QList<qint64>{1, 2, 3, 4, 5} << 0 << 0 << 0 << 0;
        // The time stays at 60; the pin alone lifts row 4 above three newer rows.
        QTest::newRow("pinned goes first") << false << qint64(4) << 60 << true << oi << QList<qint64>{4, 1, 2, 3, 5}
                                           << 1 << 0 << 0 << 1;
        QTest::newRow("a new row in the middle") << false << qint64(6) << 75 << false << oi
                                                 << QList<qint64>{1, 2, 6, 3, 4, 5} << 0 << 1 << 0 << 0;
        QTest::newRow("a new row at the end") << false << qint64(6) << 1 << false << oi
                                              << QList<qint64>{1, 2, 3, 4, 5, 6} << 0 << 1 << 0 << 0;
        // Row 3 is also at minute 70. The tie is broken by id, so 6 goes above 3, which gives
        // lists with equal times one fixed order.
        QTest::newRow("the same time: the higher id first") << false << qint64(6) << 70 << false << oi
                                                            << QList<qint64>{1, 2, 6, 3, 4, 5} << 0 << 1 << 0 << 0;
        QTest::newRow("a row leaves") << true << qint64(3) << 0 << false << oi << QList<qint64>{1, 2, 4, 5} << 0 << 0
                                      << 1 << 0;
        // Removing an id the model does not hold is allowed and leaves rows and signals untouched.
        QTest::newRow("an unknown row leaves") << true << qint64(9) << 0 << false << oi
                                               << QList<qint64>{1, 2, 3, 4, 5} << 0 << 0 << 0 << 0;
    }
    void placesOneRow()
    {
        QFETCH(bool, removal);
        QFETCH(qint64, id);
        QFETCH(int, minute);
        QFETCH(bool, pinned);
        QFETCH(QString, preview);
        QFETCH(QList<qint64>, ids);
        QFETCH(int, moves);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, changes);
        ConversationRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.apply(rowsModelOrderedRows());
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counted(&model, &ConversationRowsModel::countChanged);
        if (removal)
            model.remove(id);
        else
            model.place(rowsModelTimedRow(id, minute, pinned, preview));
        // The order is checked before the counts, so a wrong place shows up as a list of ids and
        // not merely as a number that is off.
        QCOMPARE(rowsModelIds(model), ids);
        QCOMPARE(moved.count(), moves);
        QCOMPARE(inserted.count(), inserts);
        QCOMPARE(removed.count(), removes);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(reset.count(), 0);
        // The count is announced once for an insert or a removal and stays silent for a move or a
        // redraw.
        QCOMPARE(counted.count(), inserts + removes);
        // The signal has to name the row's final position. For "the oldest gets a message" that is
        // row 0, not the old row 4, so a view redraws the right line after the move.
        if (changes == 1)
            QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), int(ids.indexOf(id)));
        // After a removal the id is no longer in the list and indexOf() would give -1, so the
        // content is read back only for placed rows.
        if (!removal) {
            const QModelIndex at = model.index(int(ids.indexOf(id)));
            QCOMPARE(model.data(at, ConversationRowsModel::PreviewRole).toString(), preview);
            QCOMPARE(model.data(at, ConversationRowsModel::PinnedRole).toBool(), pinned);
        }
    }

    // Changes one after another keep the rows in the order a full sort gives.
    void placedRowsStayInOrder()
    {
        ConversationRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.apply(rowsModelOrderedRows());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // From 1, 2, 3, 4, 5 the steps give 4, 1, 2, 3, 5, then 4, 2, 1, 3, 5, then 5, 4, 2, 1, 3,
        // then 5, 4, 2, 3, then 5, 4, 2, 3, 7 and at last 5, 2, 3, 7, 4.
        model.place(rowsModelTimedRow(4, 120));
        model.place(rowsModelTimedRow(2, 120)); // same time as 4: the lower id goes below
        // Minute 0 is older than all the others, yet the pin puts the row first.
        model.place(rowsModelTimedRow(5, 0, true));
        model.remove(1);
        model.place(rowsModelTimedRow(7, 65));
        model.place(rowsModelTimedRow(4, 10));
        QCOMPARE(rowsModelIds(model), (QList<qint64>{5, 2, 3, 7, 4}));
        QCOMPARE(reset.count(), 0);
    }

    void changedRowsOnly()
    {
        ConversationRowsModel model;
        model.apply(rowsModelRows({1, 2, 3}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Built afresh with the same arguments, so rows 1 and 3 equal those in the model and must
        // not be reported.
        QList<ConversationTileRow> next = rowsModelRows({1, 2, 3});
        next[1].conversation.isPinned = true; // a flag alone is a change
        model.apply(next);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QVERIFY(model.data(model.index(1), ConversationRowsModel::PinnedRole).toBool());

        // A moved row with a new preview is moved and redrawn.
        changed.clear();
        // The fresh list also drops the pin set on row 2 above, so two rows differ from what the
        // model holds, not just the moved one.
        next = rowsModelRows({1, 2, 3});
        next.move(2, 0);
        next[0] = rowsModelRow(3, QStringLiteral("nova"));
        model.apply(next);
        QCOMPARE(rowsModelIds(model), (QList<qint64>{3, 1, 2}));
        QCOMPARE(model.data(model.index(0), ConversationRowsModel::PreviewRole).toString(), u"nova"_qs);
    }

    void aNewDayRedrawsTheTimes()
    {
        ConversationRowsModel model;
        QList<ConversationTileRow> rows = rowsModelRows({1});
        rows[0].conversation.lastMessageAt = QDateTime(QDate(2026, 6, 14), QTime(9, 30));
        // The day is set before the rows arrive because the time text is worked out against it: a
        // message of the same day shows its clock time.
        model.setToday(QDate(2026, 6, 14));
        model.apply(rows);
        QCOMPARE(model.data(model.index(0), ConversationRowsModel::TimeTextRole).toString(), u"09:30"_qs);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // No row is touched here. The change of day by itself must announce the one row, or a view
        // would go on showing "09:30" for a message of yesterday.
        model.setToday(QDate(2026, 6, 15));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.data(model.index(0), ConversationRowsModel::TimeTextRole).toString(), u"Ontem"_qs);
    }

    // The repository keeps a last message's time in UTC; the row shows it by the local
    // clock and calendar.
    void aTimeInUtcShowsByTheLocalClock()
    {
        // A null value means the variable was not set, which differs from set but empty; the guard
        // below puts back whichever it was.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "BRT3"); // three hours behind UTC, no daylight saving
        ::tzset();
        // A failing QCOMPARE returns from the test at once, so the zone is restored by a scope
        // guard; otherwise the tests after this one would run in the wrong zone. The C library
        // rereads TZ in tzset().
        const auto restore = qScopeGuard([&zone] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            ::tzset();
        });
        ConversationRowsModel model;
        QList<ConversationTileRow> rows = rowsModelRows({1});
        // 01:30 UTC on the 15th is 22:30 on the 14th in this zone, so both the clock time and the
        // calendar day differ from the stored value.
        rows[0].conversation.lastMessageAt = QDateTime(QDate(2026, 6, 15), QTime(1, 30), Qt::UTC);
        model.setToday(QDate(2026, 6, 14));
        model.apply(rows);
        QCOMPARE(model.data(model.index(0), ConversationRowsModel::TimeTextRole).toString(), u"22:30"_qs);
        // With the 15th as today the message counts as yesterday's. Taking the day from the UTC
        // value would make it today's and show a clock time instead.
        model.setToday(QDate(2026, 6, 15));
        QCOMPARE(model.data(model.index(0), ConversationRowsModel::TimeTextRole).toString(), u"Ontem"_qs);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code is included after it;
// without that the meta-object would be missing at link time.
KOVA_TEST_GUILESS_MAIN(TestConversationRowsModel)
#include "tst_conversation_rows_model.moc"
