/*
 * Checks the HTML made from chat runs by loading it into a QTextDocument and reading back its
 * plain text, character formats and anchors. Most tests start from chat text and pass it through
 * buildVortelSpans, withLinks and markupRunsToRichText in that order; the mention test builds its
 * runs by hand. Anchors get a test in both directions: written into the HTML by run index, and
 * parsed back into that index.
 */
#include "shared/markup/links_in_text.h"
#include "shared/markup/markup_rich_text.h"
#include "shared/markup/vortel_spans.h"
#include "support/harness/test_main.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// The rich text of a chat text as a QTextDocument shows it.
std::unique_ptr<QTextDocument> shownMarkup(const QString& text, const MarkupRichTextStyle& style = {})
{
    // The document is a QObject and cannot be copied, so it is handed out by pointer.
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(markupRunsToRichText(withLinks(buildVortelSpans(text)), style));
    return document;
}

// Every fragment of the document, in order.
QList<QTextFragment> fragmentsOf(const QTextDocument& document)
{
    // A fragment is a stretch of text with one character format, so a change of style starts a new
    // one. Fragments refer to the document's own data, and the document must outlive the list.
    QList<QTextFragment> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out.append(it.fragment());
    return out;
}

} // namespace

// The rich text built for chat text: it shows every input character as written and
// carries only the styles and anchors the runs ask for.
class TestMarkupRichText : public QObject {
    Q_OBJECT
private slots:
    void textShowsAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("html tags") << "<b>oi</b> <img src=\"http://x/y.png\">" << "<b>oi</b> <img src=\"http://x/y.png\">";
        // Entities typed by the user are text: "&lt;" must read back as four characters, not as
        // "<".
        QTest::newRow("entities") << "&amp; &lt; &#39; '" << "&amp; &lt; &#39; '";
        // HTML would fold three spaces into one and drop the line breaks unless the rich text
        // guards them.
        QTest::newRow("white space kept") << "a   b\n\n  c" << "a   b\n\n  c";
        // Only the pairing asterisks disappear; the typed tags stay visible.
        QTest::newRow("markup styled, html kept") << "*<i>x</i>*" << "<i>x</i>";
        // The address becomes a real anchor here, while the typed anchor around it remains plain
        // characters.
        QTest::newRow("link with html around") << "<a href=\"javascript:x\">www.h.io</a>"
                                               << "<a href=\"javascript:x\">www.h.io</a>";
        QTest::newRow("style injection attempt") << "\"><span style=\"color:red\">x" << "\"><span style=\"color:red\">x";
    }
    void textShowsAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(shownMarkup(text)->toPlainText(), shown);
    }

    void linksAreOpaqueAnchorsToTheirRuns()
    {
        const QList<MarkupRun> runs = withLinks(buildVortelSpans(u"veja www.h.io/\"x e *b*"));
        const QString html = markupRunsToRichText(runs, {QColor(Qt::blue), {}, false});
        QTextDocument document;
        document.setHtml(html);
        QStringList anchors;
        for (const QTextFragment& fragment : fragmentsOf(document))
            if (fragment.charFormat().isAnchor())
                anchors << fragment.charFormat().anchorHref() + QLatin1Char('=') + fragment.text();
        // The document must hold exactly one anchor, and its href names the run by index, not by
        // address. The target stays in the run's link field, so nothing typed by the user lands in
        // the href.
        QCOMPARE(anchors, QStringList{markupRunAnchor(1) + QStringLiteral("=www.h.io/")});
        QCOMPARE(runs[1].link, QStringLiteral("https://www.h.io/"));
        // The index must survive the round trip, as it is the way back from an anchor to its run.
        QCOMPARE(markupRunIndexOfAnchor(markupRunAnchor(1)), std::optional<qsizetype>(1));
    }

    void stylesReachTheDocument()
    {
        const std::unique_ptr<QTextDocument> document = shownMarkup(QStringLiteral("*b* _i_ ~s~ `c`"));
        // Looking formats up by text works because each styled letter occurs once. The spaces
        // between them share keys and overwrite one another, but are not read.
        QHash<QString, QTextCharFormat> formats;
        for (const QTextFragment& fragment : fragmentsOf(*document))
            formats.insert(fragment.text(), fragment.charFormat());
        // A missing key gives a default format, which is neither bold, italic, struck nor
        // monospaced, so a lost fragment fails here too.
        QCOMPARE(formats.value(QStringLiteral("b")).fontWeight(), 700);
        QVERIFY(formats.value(QStringLiteral("i")).fontItalic());
        QVERIFY(formats.value(QStringLiteral("s")).fontStrikeOut());
        QVERIFY(formats.value(QStringLiteral("c")).fontFamilies().toStringList().contains(QStringLiteral("monospace")));
    }

    void mentionIsAnAnchorOnlyWhenTappable_data()
    {
        QTest::addColumn<bool>("tappable");
        QTest::newRow("tappable") << true;
        QTest::newRow("not tappable") << false;
    }
    void mentionIsAnAnchorOnlyWhenTappable()
    {
        QFETCH(bool, tappable);
        MarkupRun mention{QStringLiteral("@Ana")};
        mention.mention = QStringLiteral("ana");
        QTextDocument document;
        // The last member of the style decides whether mentions become anchors; the two before it
        // keep their defaults.
        document.setHtml(markupRunsToRichText({MarkupRun{QStringLiteral("oi ")}, mention}, {{}, {}, tappable}));
        const QList<QTextFragment> fragments = fragmentsOf(document);
        // Two fragments mean that the mention did not merge with the plain text before it. Its
        // weight of 600 and its underline must hold for both values of the flag.
        QCOMPARE(fragments.size(), 2);
        QCOMPARE(fragments[1].text(), QStringLiteral("@Ana"));
        QCOMPARE(fragments[1].charFormat().isAnchor(), tappable);
        QCOMPARE(fragments[1].charFormat().fontWeight(), 600);
        QVERIFY(fragments[1].charFormat().fontUnderline());
    }

    void anchorsOfOtherShapesAreNotRuns_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::newRow("other scheme") << "http://h.io";
        QTest::newRow("no index") << "kova:run/";
        // The whole tail must be a number: reading just the leading 1 would point at a run nobody
        // named.
        QTest::newRow("not a number") << "kova:run/1a";
        QTest::newRow("negative") << "kova:run/-1";
        // Twenty digits exceed a 64-bit integer, so the parse has to refuse the value instead of
        // wrapping it to some index.
        QTest::newRow("huge") << "kova:run/99999999999999999999";
    }
    void anchorsOfOtherShapesAreNotRuns()
    {
        QFETCH(QString, anchor);
        QVERIFY(!markupRunIndexOfAnchor(anchor));
    }
};

KOVA_TEST_MAIN(TestMarkupRichText)
#include "tst_markup_rich_text.moc"
