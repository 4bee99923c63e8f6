/*
 * Checks how a message is cut into text and code and how code is told from prose.
 * parseMessageSegments cuts at the fences, and a message without any is tested as a whole, as
 * looksLikeUnfencedCode does; guessCodeLangFromPlainText names the language and normalizeCodeLang
 * maps names to the highlighter's ids. The tables pin down exact limits and odd matches, so a
 * small change to a pattern or a score shows up as a single failing row.
 */
#include "shared/markup/code_detection.h"
#include "support/harness/test_main.h"

#include <QStringList>
#include <QTest>

namespace {

// Joins the segments into one line, so a row compares their kind, language, text and order at
// once.
QString segmentsText(const QList<MessageSegment>& segments)
{
    QStringList parts;
    for (const MessageSegment& segment : segments)
        parts << segment.toString();
    return parts.join(QStringLiteral(" | "));
}

// Text of `lines` lines, each "x = 1" followed by `extra` on the first line, at least 45
// characters long overall.
QString linesOf(int lines, const QString& first)
{
    // The first line is followed by filler lines up to the wanted number. Padding goes on the last
    // line and adds no line break, so the line count stays exact.
    QStringList out{first};
    while (out.size() < lines)
        out << QStringLiteral("valor = valor + 1");
    QString text = out.join(QLatin1Char('\n'));
    while (text.size() < 45)
        text += QLatin1Char(' ') + QStringLiteral("nada");
    return text;
}

} // namespace

// Code in messages: cutting at fences, telling unfenced code from prose, guessing the
// language and naming it for the highlighter.
class TestCodeDetection : public QObject {
    Q_OBJECT
private slots:
    void segmentsOfMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("segments");
        QTest::addColumn<bool>("hasCode");
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("prose") << "bom dia a todos" << "Text: bom dia a todos" << false;
        // The line break after the language is dropped, but the one before the closing fence stays
        // part of the code.
        QTest::newRow("fenced js") << "```js\nconsole.log(1)\n```" << "Code(js): console.log(1)\n" << true;
        QTest::newRow("text, code, text") << "veja:\n```\nx\n```\nok" << "Text: veja:\n | Code(auto): x\n | Text: \nok"
                                          << true;
        // What follows the opening fence is read as the language even on one line, so hello names
        // the language and the code is empty.
        QTest::newRow("one-line fence") << "```hello```" << "Code(hello): " << true;
        QTest::newRow("language trimmed") << "```  py  \nx```" << "Code(py): x" << true;
        // The unfenced test is not tried on this text, although its second line alone would count
        // as SQL.
        QTest::newRow("unclosed fence stays text even when it looks like code")
            << "```\nSELECT nome FROM usuarios" << "Text: ```\nSELECT nome FROM usuarios" << false;
        QTest::newRow("blank text between fences dropped") << "```a```  \n```b```" << "Code(a):  | Code(b): " << true;
        // The first three backticks open the fence. The rest of the line, `x, holds a backtick and
        // cannot be a language, so it becomes the start of the code.
        QTest::newRow("four backticks open with a backtick language")
            << "````x\ny```" << "Code(auto): `x\ny" << true;
        QTest::newRow("unfenced sql") << "SELECT nome FROM usuarios" << "Code(sql): SELECT nome FROM usuarios" << true;
        // Once a message has a fenced block, the text around it stays text, even where the same
        // line alone would be code, as in the row above.
        QTest::newRow("text between fences not tested for code")
            << "```a```\nSELECT nome FROM usuarios" << "Code(a):  | Text: \nSELECT nome FROM usuarios" << true;
    }
    void segmentsOfMessage()
    {
        QFETCH(QString, text);
        QFETCH(QString, segments);
        QFETCH(bool, hasCode);
        // Both functions read the same message and must agree: hasCode is true just where a Code
        // segment appears.
        QCOMPARE(segmentsText(parseMessageSegments(text)), segments);
        QCOMPARE(messageHasCode(text), hasCode);
    }

    void unfencedCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("code");
        QTest::addColumn<QString>("lang");
        QTest::newRow("sql select") << "SELECT nome FROM usuarios" << true << "sql";
        QTest::newRow("references any case") << "veja as ReFeReNcEs" << true << "sql";
        // ENGINE is a known SQL word, but the text has only 8 characters.
        QTest::newRow("sql under ten characters") << "ENGINE=x" << false << "";
        QTest::newRow("if then end if on one line") << "If x Then y End If" << true << "vbnet";
        QTest::newRow("if then with else") << "If a > 1 Then b Else c" << true << "vbnet";
        QTest::newRow("if then with member assignment") << "If ok Then\n  Me.Text = 1" << true << "vbnet";
        // Line breaks may stand on either side of the condition. In the next row one falls inside
        // it, between x and y, and the match fails.
        QTest::newRow("if then across lines without a middle line") << "If\n x\n Then\nElse" << true << "vbnet";
        QTest::newRow("if and then with a line break inside the middle") << "If x\ny Then Else" << false << "";
        // Three spaces are enough, as the middle one can stand for the condition. A line break
        // cannot, so the next row fails.
        QTest::newRow("if, spaces, then") << "If   Then Else" << true << "vbnet";
        QTest::newRow("if, line breaks only, then") << "If\n\n\nThen Else" << false << "";
        QTest::newRow("sub pair") << "Sub Go()\nEnd Sub" << true << "vbnet";
        // 21 characters, a line break and 22 more make 44, one short of the length that linesOf
        // pads to.
        QTest::newRow("two lines of 44 characters") << QString(20, QLatin1Char('a')) + "{\n" + QString(20, QLatin1Char('b')) + ";}"
                                                    << false << "";
        // Long enough and full of code signs, but a single line does not count as code without a
        // stronger sign such as the SQL words.
        QTest::newRow("one long line") << "function x() { return 1; } function y() { return 2; } // fim" << false << "";
        // A tag at the very start adds nothing, while the next row has a character in front of it
        // and is recognised as php.
        QTest::newRow("php opening at start gets nothing from the tag") << "<?php\n$a = 1;\n$b = 2;\nfoo();\nbar();\nbaz();\nqux();"
                                                                        << false << "";
        QTest::newRow("php after a word") << "x<?php\necho trim($nome);\n$a = 1; if (x) { y(); }" << true << "php";
        // This row and the next share their first line. Three lines already make 11 + 17 + 17
        // characters and two line breaks, 47 in all, so the line count alone decides between them.
        QTest::newRow("score four on four lines") << linesOf(4, QStringLiteral("return x; {")) << true << "";
        QTest::newRow("score four on three lines") << linesOf(3, QStringLiteral("return x; {")) << false << "";
        // A weaker first line needs eight lines where the stronger one above needed four.
        QTest::newRow("score three on eight lines") << linesOf(8, QStringLiteral("#include <a>")) << true << "cpp";
        // The language guess does not depend on the code test: the text is not taken for code, yet
        // cpp is still named.
        QTest::newRow("score three on seven lines") << linesOf(7, QStringLiteral("#include <a>")) << false << "cpp";
        // The include no longer opens the text, so it names no language, though the text still
        // counts as code.
        QTest::newRow("include after blank lines")
            << "\n\n\n  # include <x>\nint main() { return 0; }\nvalor = 1" << true << "";
        QTest::newRow("python def") << "def soma(a, b):\n    return a + b\n\nprint(soma(1, 2))" << true << "python";
        QTest::newRow("javascript import")
            << "import x from 'y'\nconst f = () => x()\nconsole.log(f())\nexport default f" << true << "javascript";
        QTest::newRow("go package and func") << "package main\n\nfunc main() { fmt.Println(\"oi\"); }\n" << false << "go";
        QTest::newRow("prose with parentheses") << "Oi pessoal (tudo bem?)\nAmanhã tem reunião às 10h, ok?\nAbraço" << false
                                                << "";
        // U+017F is the long s, whose upper case is S. Matching without regard to case must not
        // let it stand for the s of SELECT.
        QTest::newRow("long s is not an s") << "\u017fELECT nome FROM usuarios" << false << "";
    }
    void unfencedCode()
    {
        QFETCH(QString, text);
        QFETCH(bool, code);
        QFETCH(QString, lang);
        QCOMPARE(looksLikeUnfencedCode(text), code);
        QCOMPARE(guessCodeLangFromPlainText(text), lang);
    }

    void sqlLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sql");
        QTest::newRow("select from") << "select * from t" << true;
        // Letters may follow select within the word, so selecteds still matches.
        QTest::newRow("selected from") << "selecteds  from x" << true;
        QTest::newRow("insert into") << "INSERT INTO t VALUES (1)" << true;
        QTest::newRow("update set") << "update t set a = 1" << true;
        QTest::newRow("delete from") << "delete from t" << true;
        QTest::newRow("with as") << "with x as (select 1)" << true;
        QTest::newRow("create table") << "create   table t(a int)" << true;
        QTest::newRow("primary key") << "a int primary key" << true;
        QTest::newRow("engine") << "ENGINE = InnoDB;" << true;
        QTest::newRow("short") << " select 1 " << false;
        QTest::newRow("prose") << "vamos atualizar o conjunto" << false;
        // Here letters stand before select and after from, and the line is not SQL.
        QTest::newRow("word inside word") << "preselect fromage" << false;
    }
    void sqlLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, sql);
        QCOMPARE(looksLikeSqlQueryLine(text), sql);
    }

    void languageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("js") << "js" << "javascript";
        // Spaces are trimmed and case is ignored before the name is looked up.
        QTest::newRow("capital TSX") << " TSX " << "typescript";
        QTest::newRow("vb.net") << "VB.NET" << "vbnet";
        QTest::newRow("shell") << "shell" << "bash";
        QTest::newRow("html") << "html" << "xml";
        // A name without a mapping is passed on in lower case rather than dropped, so only a blank
        // name gives an empty id.
        QTest::newRow("unknown") << "Foo" << "foo";
        QTest::newRow("cs") << "cs" << "csharp";
    }
    void languageNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QCOMPARE(normalizeCodeLang(name), id);
    }

    void segmentTextFormAndEquality()
    {
        // The values are text, code flag and language. The empty language is printed as auto,
        // which is where the auto in the segment table comes from.
        const MessageSegment code{QStringLiteral("x"), true, QString()};
        QCOMPARE(code.toString(), QStringLiteral("Code(auto): x"));
        QCOMPARE(code, (MessageSegment{QStringLiteral("x"), true, QString()}));
        // Equal segments must hash alike, or a QHash or QSet would not find them again.
        QCOMPARE(qHash(code), qHash(MessageSegment{QStringLiteral("x"), true, QString()}));
        // The same text as prose and as code are different segments.
        QVERIFY(code != (MessageSegment{QStringLiteral("x"), false, QString()}));
    }
};

KOVA_TEST_APPLESS_MAIN(TestCodeDetection)
#include "tst_code_detection.moc"
