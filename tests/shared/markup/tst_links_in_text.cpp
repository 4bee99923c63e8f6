/*
 * Checks how chat text is cut into plain pieces and links, and how those links are laid over runs
 * that already carry a style. The first test splits bare text, the second feeds hand-made runs to
 * withLinks, and the third puts buildVortelSpans in front of it, the order in which chat text
 * passes through both. Pieces and runs are printed as one line, so a row can state text, style and
 * target together.
 */
#include "shared/markup/links_in_text.h"
#include "shared/markup/vortel_spans.h"
#include "support/harness/test_main.h"
#include "markup_runs_text.h"

#include <QTest>

namespace {

// Pieces as one line: plain text as written, a link as "[text>target]".
QString piecesText(const QList<TrechoDeTexto>& pieces)
{
    QString out;
    for (const TrechoDeTexto& piece : pieces)
        out += piece.destino ? QLatin1Char('[') + piece.texto + QLatin1Char('>') + *piece.destino + QLatin1Char(']')
                             : piece.texto;
    return out;
}

} // namespace

// Finding web and e-mail addresses in chat text, and applying them to styled runs.
class TestLinksInText : public QObject {
    Q_OBJECT
private slots:
    void piecesOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<int>("count");
        // Empty text gives no piece at all, not one empty piece.
        QTest::newRow("empty") << "" << "" << 0;
        QTest::newRow("no link") << "sem link aqui" << "sem link aqui" << 1;
        // The sentence's full stop is left out of the link and becomes a piece of its own, hence
        // three: "veja ", the link and ".".
        QTest::newRow("closing dot") << "veja https://host.com/a." << "veja [https://host.com/a>https://host.com/a]." << 3;
        QTest::newRow("www in parentheses") << "(www.host.com)" << "([www.host.com>https://www.host.com])" << 3;
        // Schemes match in either case, and the target keeps the capitals.
        QTest::newRow("scheme in capitals") << "HTTPS://HOST.COM" << "[HTTPS://HOST.COM>HTTPS://HOST.COM]" << 1;
        QTest::newRow("www in capitals") << "WWW.HOST.COM" << "[WWW.HOST.COM>https://WWW.HOST.COM]" << 1;
        QTest::newRow("e-mail then bang") << "fale com ana.m+x@mail.host.com!"
                                          << "fale com [ana.m+x@mail.host.com>mailto:ana.m+x@mail.host.com]!" << 3;
        // The last label of an e-mail domain needs more than one letter, so the text stays one
        // plain piece.
        QTest::newRow("one-letter last label") << "a@host.c" << "a@host.c" << 1;
        QTest::newRow("host without www or scheme") << "host.com/x" << "host.com/x" << 1;
        QTest::newRow("ends at less-than") << "<http://h.io/a>" << "<[http://h.io/a>http://h.io/a]>" << 3;
        QTest::newRow("ends at quote") << "\"http://h.io/a\"" << "\"[http://h.io/a>http://h.io/a]\"" << 3;
        QTest::newRow("ends at apostrophe") << "'www.h.io'" << "'[www.h.io>https://www.h.io]'" << 3;
        // Signs such as "?", "=" and "&" end a link only when they trail it; here they sit inside
        // and stay.
        QTest::newRow("query stays whole") << "http://h.io/p?a=1&b=2 ok"
                                           << "[http://h.io/p?a=1&b=2>http://h.io/p?a=1&b=2] ok" << 2;
        QTest::newRow("ellipsis after link") << "http://h.io..." << "[http://h.io>http://h.io]..." << 2;
        QTest::newRow("interrobang after link") << "http://h.io?!" << "[http://h.io>http://h.io]?!" << 2;
        // A scheme needs something after it before white space, or it stays text.
        QTest::newRow("scheme alone is no link") << "http:// x" << "http:// x" << 1;
        QTest::newRow("ends at no-break space") << "http://h.io\u00a0x" << "[http://h.io>http://h.io]\u00a0x" << 2;
        // The domain runs up to the end of "br"; the hyphen and what follows go back to plain
        // text.
        QTest::newRow("e-mail domain takes the last dotted label")
            << "a@b.com.br-x" << "[a@b.com.br>mailto:a@b.com.br]-x" << 2;
        QTest::newRow("two links") << "www.a.io e b@c.io" << "[www.a.io>https://www.a.io] e [b@c.io>mailto:b@c.io]" << 3;
        QTest::newRow("javascript scheme is text") << "javascript:alert(1)" << "javascript:alert(1)" << 1;
    }
    void piecesOfText()
    {
        QFETCH(QString, text);
        QFETCH(QString, pieces);
        QFETCH(int, count);
        const QList<TrechoDeTexto> found = dividirEmLinks(text);
        // The line alone would not show how plain text is divided, since neighbouring plain pieces
        // print as one. The count catches that.
        QCOMPARE(piecesText(found), pieces);
        QCOMPARE(found.size(), count);
        QString joined;
        for (const TrechoDeTexto& piece : found)
            joined += piece.texto;
        // Splitting must lose and add nothing: the texts of the pieces, joined in order, are the
        // input again.
        QCOMPARE(joined, text);
    }

    void linksApplyToRuns_data()
    {
        QTest::addColumn<QList<MarkupRun>>("runs");
        QTest::addColumn<QString>("linked");
        // The expected lines separate runs by "|" and put in braces the style letters, then "@"
        // with a mention's id or ">" with a link's target.
        MarkupRun mention{QStringLiteral("@Usuário Um")};
        mention.mention = QStringLiteral("user1");
        MarkupRun code{QStringLiteral("ver http://h.io")};
        code.code = true;
        MarkupRun struck{QStringLiteral("~ www.h.io")};
        struck.strike = true;
        MarkupRun mentionLikeLink{QStringLiteral("@www.h.io")};
        mentionLikeLink.mention = QStringLiteral("w");
        QTest::newRow("mention passes whole") << QList<MarkupRun>{mention} << "@Usuário Um{@user1}";
        // One run is split into two, and both halves keep the code style.
        QTest::newRow("code keeps its style") << QList<MarkupRun>{code} << "ver {c}|http://h.io{c>http://h.io}";
        // The plain half keeps its strike, while the link half drops it.
        QTest::newRow("underline replaces strike") << QList<MarkupRun>{struck} << "~ {s}|www.h.io{>https://www.h.io}";
        // A mention is kept only while its run stays whole. Here the run splits into "@" and a
        // link, and neither half carries the id.
        QTest::newRow("a mention holding a link loses the mention")
            << QList<MarkupRun>{mentionLikeLink} << "@|www.h.io{>https://www.h.io}";
    }
    void linksApplyToRuns()
    {
        QFETCH(QList<MarkupRun>, runs);
        QFETCH(QString, linked);
        QCOMPARE(markupRunsText(withLinks(runs)), linked);
    }

    void markupRunsBeforeLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("linked");
        QTest::newRow("italic cuts the link") << "http://h.io/_x_/y" << "http://h.io/{>http://h.io/}|x{i}|/y";
        QTest::newRow("link inside code stays monospaced") << "`ver www.h.io`" << "ver {c}|www.h.io{c>https://www.h.io}";
        QTest::newRow("bold link") << "*www.h.io*" << "www.h.io{b>https://www.h.io}";
    }
    void markupRunsBeforeLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, linked);
        // Swapping these two calls would let the link take in the underscores or asterisks that
        // buildVortelSpans has to pair first.
        QCOMPARE(markupRunsText(withLinks(buildVortelSpans(text))), linked);
    }
};

KOVA_TEST_APPLESS_MAIN(TestLinksInText)
#include "tst_links_in_text.moc"
