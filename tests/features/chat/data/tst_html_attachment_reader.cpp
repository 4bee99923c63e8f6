/*
 * Writes small HTML files to a temporary folder, has HtmlAttachmentReader read them and checks the
 * outcome. A result holds either text or none, and the tooLarge flag tells a file over the cap
 * from one that could not be read.
 */
#include "features/chat/data/html_attachment_reader.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Reading a downloaded HTML attachment for the report viewer: the size cap, the two
// character sets and the removed charset declarations.
class TestHtmlAttachmentReader : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Each call reuses r.html, so Truncate is needed to keep bytes of a longer earlier file out of
    // the next one.
    QString writeHtml(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("r.html"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(bytes);
        return path;
    }

private slots:
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The mark is removed, and what remains is an empty text that is present, not a missing
        // one.
        QTest::newRow("only a byte order mark") << QByteArray("\xef\xbb\xbf") << "";
        QTest::newRow("utf-8 kept, declaration removed")
            << QByteArray("<meta charset=\"windows-1252\"><p>ol\xc3\xa1</p>") << QString::fromUtf8("<p>olá</p>");
        // 0x93 and 0x94 are not valid UTF-8 here, so the whole text is read as windows-1252, where
        // they are curly quotes. The undefined 0x81 becomes U+0081. The literal is split so that
        // the b is not read as part of the hex escape.
        QTest::newRow("windows-1252 fallback") << QByteArray("a \x93" "b\x94 \x81") << QString::fromUtf16(u"a \u201cb\u201d \u0081");
        // Taking out the inner declaration joins the pieces around it into a new one, so a single
        // pass would not be enough.
        QTest::newRow("declaration hidden inside another removed too")
            << QByteArray("<me<meta charset=x>ta charset=\"koi8-r\"><p>a</p>") << QStringLiteral("<p>a</p>");
        // Only the start of the text is searched for declarations.
        QTest::newRow("declaration after 4096 characters stays")
            << QByteArray(4096, 'x') + "<META CHARSET=latin1>" << QString(4096, QLatin1Char('x')) + QStringLiteral("<META CHARSET=latin1>");
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const HtmlAttachmentResult result = awaitTask(HtmlAttachmentReader::readHtmlAttachment(writeHtml(bytes)));
        QVERIFY(!result.tooLarge);
        QCOMPARE(result.html, std::optional<QString>(text));
    }

    void sizeCapAndMissingFile()
    {
        // A file of exactly kMaxBytes is still read; one more byte is too much.
        HtmlAttachmentResult result =
            awaitTask(HtmlAttachmentReader::readHtmlAttachment(writeHtml(QByteArray(HtmlAttachmentReader::kMaxBytes, 'a'))));
        QVERIFY(result.html.has_value());
        result = awaitTask(HtmlAttachmentReader::readHtmlAttachment(writeHtml(QByteArray(HtmlAttachmentReader::kMaxBytes + 1, 'a'))));
        QVERIFY(result.tooLarge);
        QVERIFY(!result.html);
        // A missing file gives no text but is not reported as too large.
        result = awaitTask(HtmlAttachmentReader::readHtmlAttachment(dir.filePath(QStringLiteral("missing.html"))));
        QVERIFY(!result.tooLarge);
        QVERIFY(!result.html);
    }
};

KOVA_TEST_GUILESS_MAIN(TestHtmlAttachmentReader)
#include "tst_html_attachment_reader.moc"
