/*
 * Runs a selection object through scripted taps, with no screen, server or event timing involved.
 * Each data row holds a list of text steps and the state expected after the last one: mode,
 * ordered keys and title. One test function turns every step into a call on a fresh object, then
 * compares the end state, so nothing carries over from row to row and states between steps go
 * unchecked.
 */
#include "screens/chat/screen/chat_message_selection.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>

// The chat screen's selection on its own: what a sequence of taps leaves selected, in
// the order it was selected, and that only messages the server confirmed can be.
class TestChatMessageSelection : public QObject {
    Q_OBJECT
private slots:
    // Each step: "enter:<id>", "key:<history key>", "toggle:<id>" or "exit".
    void stepsLeaveTheSelection_data()
    {
        // Names and types here must match the QFETCH calls in the test function, and each row
        // streams its values in this column order.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("mode");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("title");

        QTest::newRow("entered with a message") << QStringList{"enter:4"} << true << QStringList{"msg-id-4"}
                                                << QStringLiteral("1 selecionada");
        QTest::newRow("in the order of the taps")
            << QStringList{"enter:4", "toggle:2", "toggle:9"} << true << QStringList{"msg-id-4", "msg-id-2", "msg-id-9"}
            << QStringLiteral("3 selecionadas");
        // Traced: [4], then [4, 2], then [2] once 4 is tapped out, then [2, 4], because a
        // returning message goes to the end and not to its old place.
        QTest::newRow("a second tap takes it out, a third puts it last")
            << QStringList{"enter:4", "toggle:2", "toggle:4", "toggle:4"} << true << QStringList{"msg-id-2", "msg-id-4"}
            << QStringLiteral("2 selecionadas");
        QTest::newRow("everything taken out stays in selection mode")
            << QStringList{"enter:4", "toggle:4"} << true << QStringList{} << QStringLiteral("Selecionar");
        QTest::newRow("by the key of a confirmed message")
            << QStringList{"key:msg-id-7"} << true << QStringList{"msg-id-7"} << QStringLiteral("1 selecionada");
        // A nonce key, a negative id and zero are all refused, yet the mode is expected on
        // although no step is an "enter".
        QTest::newRow("a message not yet confirmed is not selected")
            << QStringList{"key:msg-nonce-abc", "toggle:-3", "toggle:0"} << true << QStringList{}
            << QStringLiteral("Selecionar");
        QTest::newRow("entering again starts afresh")
            << QStringList{"enter:4", "toggle:2", "enter:8"} << true << QStringList{"msg-id-8"} << QStringLiteral("1 selecionada");
        QTest::newRow("leaving forgets the selection")
            << QStringList{"enter:4", "toggle:2", "exit"} << false << QStringList{} << QStringLiteral("Selecionar");
    }
    void stepsLeaveTheSelection()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, mode);
        QFETCH(QStringList, keys);
        QFETCH(QString, title);

        ChatMessageSelection selection;
        // Attached before the first step, since a spy records only signals emitted after it is
        // made.
        QSignalSpy changed(&selection, &ChatMessageSelection::selectionChanged);
        for (const QString& step : steps) {
            // Everything after the first colon; empty for "exit".
            const QString argument = step.section(u':', 1);
            // A step with none of the three prefixes ends the selection, so a new kind of step
            // needs its own branch before the last else.
            if (step.startsWith(u"enter:"))
                selection.enterSelection(argument.toDouble());
            else if (step.startsWith(u"key:"))
                selection.selectKey(argument);
            else if (step.startsWith(u"toggle:"))
                selection.toggleSelected(argument.toDouble());
            else
                selection.exitSelection();
        }
        QCOMPARE(selection.selectionMode(), mode);
        QCOMPARE(selection.selectedKeys(), keys);
        QCOMPARE(selection.selectedCount(), int(keys.size()));
        // Only the number of ids is compared; their values and order are checked through the keys.
        QCOMPARE(selection.selectedIds().size(), keys.size());
        QCOMPARE(selection.selectionTitle(), title);
        // Holds for rows that end with nothing selected too.
        QVERIFY(changed.count() > 0);
    }
};

KOVA_TEST_APPLESS_MAIN(TestChatMessageSelection)
#include "tst_chat_message_selection.moc"
