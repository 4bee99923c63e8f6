/*
 * Checks the pairing rules of the chat markup by printing the runs built from a text as one line
 * and comparing it with the expected one. Rows cover the signs alone, nested, side by side and
 * next to letters or spaces, where a sign that finds no partner must stay in the text. Two further
 * tests look at the runs themselves: text without signs stays a single run, and the joined runs
 * give back the shown text.
 */
#include "shared/markup/vortel_spans.h"
#include "support/harness/test_main.h"
#include "markup_runs_text.h"

#include <QTest>

// The chat markup: which signs pair up, what they style, and what stays literal.
class TestVortelSpans : public QObject {
    Q_OBJECT
private slots:
    void runsOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        // Empty text prints as an empty line.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain") << "plain text" << "plain text";
        QTest::newRow("bold") << "*bold*" << "bold{b}";
        QTest::newRow("bold inside text") << "a *b* c" << "a |b{b}| c";
        // A letter right before the opening sign blocks it, so products such as 2*3*4 keep their
        // asterisks.
        QTest::newRow("word before opening") << "a*b*c" << "a*b*c";
        QTest::newRow("word after closing") << "*a*b" << "*a*b";
        QTest::newRow("doubled asterisks") << "**a**" << "**a**";
        QTest::newRow("doubled underscores") << "__a__" << "__a__";
        QTest::newRow("doubled tildes") << "~~a~~" << "~~a~~";
        // An opening sign needs a non-space after it, and a closing one a non-space before it.
        QTest::newRow("space after opening") << "* a*" << "* a*";
        QTest::newRow("space before closing") << "*a *" << "*a *";
        QTest::newRow("snake case") << "snake_case_name" << "snake_case_name";
        QTest::newRow("italic in parentheses") << "(_a_)" << "(|a{i}|)";
        QTest::newRow("strike") << "~x y~" << "x y{s}";
        QTest::newRow("bold across a line break") << "*a\nb*" << "a\nb{b}";
        // The style letters print in one order whichever sign is outside, so this row and the next
        // expect the same line.
        QTest::newRow("italic around bold") << "_*a*_" << "a{bi}";
        QTest::newRow("bold around italic") << "*_a_*" << "a{bi}";
        // The underscore before the asterisk has closed an italic pair, so it does not block the
        // bold. In the next row the underscore is literal and counts as a word character, so it
        // does.
        QTest::newRow("bold after italic") << "_x_*b*" << "x{i}|b{b}";
        QTest::newRow("bold after a bare underscore") << "a_*b*" << "a_*b*";
        QTest::newRow("bold before italic") << "*b*_x_" << "b{b}|x{i}";
        // The letter é blocks neither sign, unlike the plain a and c in the row with a word before
        // the opening.
        QTest::newRow("accented letter is no word character") << "é*a*é" << "é|a{b}|é";
        // The first pair uses up the second asterisk. What is left, "*b*", follows directly on
        // that pair and stays literal.
        QTest::newRow("closing sign consumed by the previous pair") << "*a**b*" << "a{b}|*b*";
        // Only the last asterisk can close, as the ones before it follow a space. It pairs with
        // the nearest opener, and the two earlier ones stay in the text.
        QTest::newRow("three openers one pair") << "*a *b *c*" << "*a *b |c{b}";
        QTest::newRow("inline code") << "`x`" << "x{c}";
        QTest::newRow("code with a space inside the fence") << "` x`" << "` x`";
        QTest::newRow("empty code") << "``" << "``";
        QTest::newRow("triple backtick code") << "```a b```" << "a b{c}";
        // White space next to the fence cancels triple code as it does single code, and the
        // backticks remain.
        QTest::newRow("triple with inner white space") << "``` a ```" << "``` a ```";
        // Inside code the other signs are plain text, while a pair around the code still styles
        // it, as the next row shows.
        QTest::newRow("code is not parsed further") << "`*x*`" << "*x*{c}";
        QTest::newRow("bold code") << "*`x`*" << "x{bc}";
        QTest::newRow("code spanning lines") << "`a\nb`" << "a\nb{c}";
        QTest::newRow("two code spans") << "`a` e `b`" << "a{c}| e |b{c}";
        // A control character in the message is ordinary text and must neither vanish nor split
        // the run.
        QTest::newRow("control characters pass through") << "a\u0003b" << "a\u0003b";
        QTest::newRow("markup looking like html") << "*<b>x</b>*" << "<b>x</b>{b}";
    }
    void runsOfText()
    {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        QCOMPARE(markupRunsText(buildVortelSpans(text)), runs);
    }

    void textWithoutSignsIsOneUnstyledRun()
    {
        const QList<MarkupRun> runs = buildVortelSpans(u"olá, tudo bem? <b>não</b>");
        QCOMPARE(runs.size(), 1);
        // Comparing with a run made from text alone also checks that no style, mention or link was
        // set.
        QCOMPARE(runs.front(), MarkupRun{QStringLiteral("olá, tudo bem? <b>não</b>")});
    }

    void runsGiveTheShownTextBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The signs that paired are gone and the spaces between the runs remain, whatever the
        // depth of nesting.
        QTest::newRow("nested") << "x *a _b_ ~c~* `d` y" << "x a b c d y";
        QTest::newRow("unpaired") << "2*3 = 6, a_b, ~" << "2*3 = 6, a_b, ~";
    }
    void runsGiveTheShownTextBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QString joined;
        for (const MarkupRun& run : buildVortelSpans(text))
            joined += run.text;
        // With no pair found, the joined text is the input itself, lone signs included.
        QCOMPARE(joined, shown);
    }
};

KOVA_TEST_APPLESS_MAIN(TestVortelSpans)
#include "tst_vortel_spans.moc"
