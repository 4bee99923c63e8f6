/*
 * Checks a code highlighter in two stages: the tokens it cuts from a piece of source, and the rich
 * text built from that source together with its tokens. The token tests print the tokens as one
 * line and compare it with the expected line, or walk them in order to check their bounds. The
 * rich text tests load the result into a QTextDocument and read the plain text back, so they
 * compare what a reader would see, not the HTML itself. Qt Test runs a method named with the _data
 * ending first and then calls its partner once per row.
 */
#include "shared/markup/code_highlighter.h"
#include "shared/markup/markup_rich_text.h"
#include "support/harness/test_main.h"

#include <QStringList>
#include <QTest>
#include <QTextDocument>

namespace {

// Tokens as one line: each highlighted stretch's text and kind, joined by "|".
QString tokensText(const QString& code, const QString& language)
{
    // Code that no token covers leaves no trace in the line, so an expected line also states which
    // parts must stay unhighlighted.
    QStringList parts;
    for (const CodeToken& token : highlightCode(code, language)) {
        // A kind without a case keeps the empty name and prints as its text and a bare colon.
        const char* kind = "";
        switch (token.kind) {
        case CodeTokenKind::Keyword: kind = "kw"; break;
        case CodeTokenKind::String: kind = "str"; break;
        case CodeTokenKind::Comment: kind = "com"; break;
        case CodeTokenKind::Number: kind = "num"; break;
        case CodeTokenKind::Directive: kind = "dir"; break;
        case CodeTokenKind::Variable: kind = "var"; break;
        case CodeTokenKind::Tag: kind = "tag"; break;
        case CodeTokenKind::Attribute: kind = "attr"; break;
        }
        // The token holds a position and a length, not text: for "const a" a keyword at 0 with
        // length 5 prints as "const:kw".
        parts << code.mid(token.start, token.length) + QLatin1Char(':') + QLatin1String(kind);
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The highlighter's rule tables on small samples, its behaviour on broken code, and the
// code block's rich text.
class TestCodeHighlighter : public QObject {
    Q_OBJECT
private slots:
    void tokensOfCode_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tokens");
        QTest::newRow("js") << "javascript" << "const a = 'x'; // fim" << "const:kw|'x':str|// fim:com";
        // Once the C++ escapes are resolved the string is "a\"b", six characters. The quote after
        // the backslash must not close it, or the token would end two characters early.
        QTest::newRow("js escape in string") << "javascript" << "\"a\\\"b\" if" << "\"a\\\"b\":str|if:kw";
        QTest::newRow("js template across lines") << "javascript" << "`a\nb` 1" << "`a\nb`:str|1:num";
        // An open quote gives up at the line break, so one stray quote cannot swallow the code
        // below it: return is still a keyword.
        QTest::newRow("unclosed string ends at the line") << "javascript" << "'abc\nreturn" << "'abc:str|return:kw";
        // Unlike an open quote, an open block comment passes the line break, and int inside it is
        // no keyword.
        QTest::newRow("unclosed block comment runs to the end") << "cpp" << "/* a\nint x" << "/* a\nint x:com";
        // The directive token begins at the hash, without the two spaces of indentation, and
        // covers x in its angle brackets as well. The hex number is one token, prefix included.
        QTest::newRow("cpp directive") << "cpp" << "  #include <x>\nint y = 0x1F;"
                                       << "#include <x>:dir|int:kw|0x1F:num";
        QTest::newRow("hash inside a line is no directive") << "cpp" << "a # b" << "";
        QTest::newRow("python triple quotes") << "python" << "def f():\n    \"\"\"doc\n\"\"\" # c"
                                              << "def:kw|\"\"\"doc\n\"\"\":str|# c:com";
        QTest::newRow("sql ignores case") << "sql" << "Select 1 FROM t -- x" << "Select:kw|1:num|FROM:kw|-- x:com";
        QTest::newRow("vb comment and keywords") << "vbnet" << "Dim x As Integer ' c"
                                                 << "Dim:kw|As:kw|Integer:kw|' c:com";
        QTest::newRow("php variables") << "php" << "$a = \"b\"; # c" << "$a:var|\"b\":str|# c:com";
        QTest::newRow("bash variable") << "bash" << "echo $HOME" << "echo:kw|$HOME:var";
        // The opening "<a" and its closing ">" are separate tag tokens. The equals sign and the
        // text t between the tags belong to no token.
        QTest::newRow("xml tag, attribute, string, comment") << "xml" << "<a href='x'>t</a><!-- c -->"
                                                             << "<a:tag|href:attr|'x':str|>:tag|</a:tag|>:tag|<!-- c -->:com";
        // Outside a tag an apostrophe opens no string, and a "<" with no name after it is no tag.
        QTest::newRow("xml text is not parsed") << "xml" << "don't <" << "";
        // A language without rules gives an empty token list, and the code is then shown plain.
        QTest::newRow("unknown language") << "foo" << "int x = 1;" << "";
        QTest::newRow("plain text") << "plaintext" << "int x = 1;" << "";
    }
    void tokensOfCode()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, tokens);
        QCOMPARE(tokensText(code, language), tokens);
    }

    void tokensStayOrderedAndInsideOnHostileInput_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("cpp") << "cpp";
        QTest::newRow("python") << "python";
        QTest::newRow("xml") << "xml";
        QTest::newRow("sql") << "sql";
    }
    void tokensStayOrderedAndInsideOnHostileInput()
    {
        QFETCH(QString, language);
        // The unit mixes string, comment and tag openers of several languages, with backslashes
        // and a line break, so the repeats keep meeting one construct inside another.
        const QString unit = QStringLiteral("\"'\\\"/*<!--\"\"\"'''`#--\\\\\n//<a b='");
        QString code;
        for (int i = 0; i < 200; ++i)
            code += unit;
        code.chop(3); // ends inside whatever is open
        qsizetype end = 0;
        for (const CodeToken& token : highlightCode(code, language)) {
            // Starting no earlier than the previous token's end rules out both overlap and wrong
            // order. With that kept, comparing the last end with the code's size is enough to
            // bound the whole list.
            QVERIFY(token.start >= end);
            QVERIFY(token.length > 0);
            end = token.start + token.length;
        }
        QVERIFY(end <= code.size());
    }

    void richTextShowsTheCodeAsWritten_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("markup in code") << "javascript" << "if (a < b && c > d) { x = \"<b>\"; }";
        // An entity in the code must be escaped again: if it went through unchanged, the document
        // would show a single ampersand.
        QTest::newRow("html") << "xml" << "<img src=\"http://h/x.png\"> &amp; </p>";
        QTest::newRow("unknown language") << "foo" << "<script>alert('x')</script>\n  two";
    }
    void richTextShowsTheCodeAsWritten()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QTextDocument document;
        // setHtml parses the text as HTML, so an unescaped "<b>" would vanish as a tag and
        // collapsed white space would lose the line break or the indentation.
        document.setHtml(codeToRichText(code, highlightCode(code, language)));
        QCOMPARE(document.toPlainText(), code);
    }

    void richTextShowsTabsAsEightSpaces()
    {
        QTextDocument document;
        // With no tokens the code must still come out whole. The tab is the exception to showing
        // code as written, since it reads back as eight spaces.
        document.setHtml(codeToRichText(u"\tx", {}));
        QCOMPARE(document.toPlainText(), QStringLiteral("        x"));
    }
};

KOVA_TEST_MAIN(TestCodeHighlighter)
#include "tst_code_highlighter.moc"
