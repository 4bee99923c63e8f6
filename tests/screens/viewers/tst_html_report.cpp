/*
 * Checks a report viewer in two layers. Table-driven slots feed HTML, links and titles straight to
 * the sanitiser and the model and compare exact results, and others check the file written for the
 * browser on a real disk. The last two slots load the QML screen with "simplified" set and look at
 * the text it shows. Those screen tests replace the URL opener and the report file provider in the
 * harness container before loading, so nothing reaches the real system. Each slot builds its own
 * objects, so slots share no state and need no order.
 */
#include "features/viewers/data/report_browser_file.h"
#include "features/viewers/data/report_browser_file_provider.h"
#include "features/viewers/data/report_html_sanitizer.h"
#include "screens/viewers/html_report_model.h"
#include "platform/links/url_opener_provider.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_url_opener.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>

// The report viewer without its web engine: the simplified view's sanitising (nothing to
// fetch, nothing to run), the link rule, and the file written for the system browser.
class TestHtmlReport : public QObject {
    Q_OBJECT

    static QString clean(const QString& html) { return ReportHtmlSanitizer::sanitize(html, QStringLiteral("image://r/")).html; }

private slots:
    // Qt Test pairs this with sanitising() by name and runs that slot once per row. The output is
    // compared as a whole string, so the rows also fix how tags are written back: attribute values
    // come out in double quotes, and a tag left open in the input stays open.
    void sanitising_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("out");
        QTest::newRow("script dropped with its text")
            << "<p>a</p><script>document.title='x'</script><p>b</p>" << "<p>a</p><p>b</p>";
        // The inner closing tag must not end the skipping: if it did, the "t" between the two
        // closing tags would show up in front of "ok".
        QTest::newRow("nested frames and objects") << "<iframe src='https://x'><iframe></iframe>t</iframe><object data=x>o</object>ok"
                                                   << "ok";
        // A remote picture leaves no notice and no alt text, unlike the broken inline pictures
        // further down.
        QTest::newRow("remote picture gone") << "<img src=\"https://x/p.png\" alt=a>" << "";
        QTest::newRow("external style sheet gone") << "<link rel=stylesheet href=https://x/s.css><b>n</b>"
                                                   << "<b>n</b>";
        QTest::newRow("style block gone") << "<style>@import url(https://x)</style>t" << "t";
        QTest::newRow("meta refresh gone") << "<meta http-equiv=refresh content=\"0;url=https://x\">t" << "t";
        // One url() costs the cell its whole style attribute, while the harmless colspan on the
        // same tag stays.
        QTest::newRow("style naming a resource gone")
            << "<td style=\"background:url(https://x/a.png)\" colspan=2>c</td>" << "<td colspan=\"2\">c</td>";
        QTest::newRow("safe style kept") << "<span style='color:red'>r</span>" << "<span style=\"color:red\">r</span>";
        QTest::newRow("event handlers dropped") << "<p onclick=\"x()\" align=center>p</p>" << "<p align=\"center\">p</p>";
        QTest::newRow("table background attribute dropped") << "<table background=https://x/b.png border=1>"
                                                            << "<table border=\"1\">";
        // Only the tags are lost here. Script, style, frame and object elements lose their content
        // as well.
        QTest::newRow("unknown element keeps its text") << "<article><marquee>m</marquee></article>" << "m";
        // The ampersand has to come out escaped exactly once; escaping it again would give
        // &amp;amp; and change the address.
        QTest::newRow("link kept") << "<a href=\"https://kova.example/r?a=1&amp;b=2\">l</a>"
                                   << "<a href=\"https://kova.example/r?a=1&amp;b=2\">l</a>";
        // With no closing bracket this is not a tag, so its "<" is escaped and a later parser
        // cannot read it as a picture.
        QTest::newRow("unterminated tag at the end is text") << "t<img src=https://x/a.png" << "t&lt;img src=https://x/a.png";
        QTest::newRow("comment gone") << "a<!-- <img src=https://x> -->b" << "ab";
        const QString failed = QStringLiteral("<i>Não foi possível renderizar parte do relatório.</i>");
        // "@@@" holds no base64 characters. The notice takes the picture's place inside the
        // paragraph, between "a" and "b".
        QTest::newRow("broken inline picture said") << "<p>a<img src=\"data:image/png;base64,@@@\">b</p>"
                                                   << "<p>a" + failed + "b</p>";
        // Well-formed base64 is not enough: the content must also be readable as a picture.
        QTest::newRow("inline picture that is no picture said")
            << "<img src=\"data:image/png;base64,aGVsbG8gbXVuZG8=\">" << failed;
        // Nested drawings count as one part, so there is a single notice, and the inner closing
        // tag does not end the skipping early.
        QTest::newRow("inline drawing said") << "<p>x</p><svg width=9><circle r=4/><svg></svg></svg><p>y</p>"
                                             << "<p>x</p>" + failed + "<p>y</p>";
        QTest::newRow("formula said") << "<math><mi>x</mi></math>t" << failed + "t";
        // The declared type decides: a data address that does not claim to be an image is dropped
        // without a notice.
        QTest::newRow("picture of another type silently gone") << "<img src='data:text/html;base64,PGI+'>t" << "t";
    }
    void sanitising()
    {
        QFETCH(QString, html);
        QFETCH(QString, out);
        QCOMPARE(clean(html), out);
    }

    void inlinePicturesGoThroughTheProvider()
    {
        // A real one-pixel PNG is encoded here, because the sanitiser only accepts content that is
        // a picture.
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixel.save(&buffer, "PNG");
        const QByteArray bitmap("P1\n1 1\n0\n"); // a text picture, written percent-encoded below
        // Three inline pictures: a base64 PNG, one declared as text/html, and a percent-encoded
        // bitmap whose scheme is in capitals. %0A is a line break and %20 a space, so the last one
        // must decode to exactly the bytes in `bitmap`.
        const QString html = QStringLiteral("<img src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64())
            + QStringLiteral("\" width=10><img src='data:text/html;base64,PGI+'>"
                             "<img src=\"DATA:image/x-portable-bitmap,P1%0A1%201%0A0%0A\">");
        const ReportHtmlSanitizer::Result result = ReportHtmlSanitizer::sanitize(html, QStringLiteral("image://r/s/"));
        // Each accepted picture becomes the prefix plus its index in result.images. The text/html
        // one is dropped without using up a number, so the bitmap, third in the input, gets 1.
        QCOMPARE(result.html, QStringLiteral("<img src=\"image://r/s/0\" width=\"10\"><img src=\"image://r/s/1\">"));
        QCOMPARE(result.images.size(), 2);
        // The bytes are handed on just as decoded, not encoded anew.
        QCOMPARE(result.images.at(0).bytes, png);
        QCOMPARE(result.images.at(1).bytes, bitmap);
    }

    // Only http and https addresses that name a host lead to a question. "http:/x" has the right
    // scheme, but its single slash leaves "x" as a path and the host empty.
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("asks");
        QTest::newRow("https") << "https://kova.example/painel" << true;
        QTest::newRow("http") << "http://kova.example" << true;
        QTest::newRow("mailto") << "mailto:a@b.c" << false;
        QTest::newRow("anchor") << "#topo" << false;
        QTest::newRow("relative") << "outra.html" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("http without host") << "http:/x" << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, asks);
        HtmlReportModel model;
        // The spy has to be connected before requestLink(), or a signal emitted during the call
        // would be missed.
        QSignalSpy confirm(&model, &HtmlReportModel::confirmLink);
        QVERIFY(model.requestLink(link)); // handled either way
        // The return value is the same for every row, so the signal count is what tells an
        // accepted link from an ignored one.
        QCOMPARE(confirm.size(), asks ? 1 : 0);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "" << "Relatório";
        // A title of spaces alone counts as no title and gets the default too.
        QTest::newRow("blank") << "   " << "Relatório";
        QTest::newRow("given") << "Vendas" << "Vendas";
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        HtmlReportModel model;
        model.setTitle(title);
        QCOMPARE(model.displayTitle(), shown);
    }

    void browserFileIsPrivateAndLocked()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("relatorios"));
        // Declared outside the inner block so that the path can still be checked once the writer
        // is destroyed.
        QString written;
        {
            // The folder does not exist yet, so write() has to create it, with the permissions
            // checked below.
            ReportBrowserFile files(folder);
            const std::optional<QString> path = files.write(QStringLiteral("<p>olá</p>"), 1700000000123);
            QVERIFY(path);
            written = *path;
            QCOMPARE(QFileInfo(written).fileName(), QStringLiteral("kova_relatorio_1700000000123.html"));
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(written).constData(), &info), 0);
            // The mask cuts off the file type bits that st_mode also carries. 0600 lets only the
            // owner read and write; the folder needs 0700 because entering a directory takes the
            // execute bit.
            QCOMPARE(info.st_mode & 0777, 0600u);
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, 0700u);

            QFile file(written);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The policy must be the first thing in the file, since a policy in a meta tag does
            // not cover content that comes before it. The comparison ends at the first semicolon,
            // leaving the later directives open.
            QVERIFY(bytes.startsWith("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';"));
            // The two escaped bytes are "á" in UTF-8, so this also fixes the encoding on disk.
            QVERIFY(bytes.endsWith("<p>ol\xc3\xa1</p>"));

            // the same millisecond again gets a new file, never the old one
            const std::optional<QString> second = files.write(QStringLiteral("<p>2</p>"), 1700000000123);
            QVERIFY(second && *second != written);
        }
        QVERIFY(!QFile::exists(written)); // removed when the writer goes
    }

    // A folder that already exists with wider access is refused, not tightened: write() returns no
    // path and leaves nothing behind.
    void browserFileRefusesAFolderOthersCanReach()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("aberta"));
        QVERIFY(QDir().mkpath(folder));
        // Mode 0705: others may list and enter the folder but not write to it, and that is already
        // enough for a refusal.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
        ReportBrowserFile files(folder);
        QVERIFY(!files.write(QStringLiteral("<p>x</p>"), 1));
        QVERIFY(QDir(folder).isEmpty());
    }

    void staleFilesGoAfterADay()
    {
        QTemporaryDir dir;
        ReportBrowserFile files(dir.path());
        // Creates a file in the folder with a chosen modification time. It returns nothing because
        // QVERIFY leaves by a bare return.
        const auto touch = [&](const QString& name, const QDateTime& when) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.flush(); // a later flush would set the time again
            QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        };
        // One moment serves both for the file ages and for removeStale(), so the result does not
        // depend on how long the test takes.
        const QDateTime now = QDateTime::currentDateTime();
        // Age and name must both match: the first file is two days old and goes, the second is one
        // hour old and stays, and the third is five days old but stays because its name is not
        // that of a report.
        touch(QStringLiteral("kova_relatorio_1.html"), now.addDays(-2));
        touch(QStringLiteral("kova_relatorio_2.html"), now.addSecs(-3600));
        touch(QStringLiteral("outro.html"), now.addDays(-5));
        files.removeStale(now);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("kova_relatorio_1.html"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("kova_relatorio_2.html"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("outro.html"))));
    }

    // A part the simplified view cannot draw is said in its place; the rest of the report shows.
    void partThatCannotBeDrawnIsSaid()
    {
        // Declared before the harness, so it is destroyed after it and the folder outlives the
        // screen that uses it.
        QTemporaryDir dir;
        QmlHarness harness;
        // The overrides come before load(), so the screen is built with the fakes from the start.
        harness.container.overrideWithValue<UrlOpener>(urlOpenerProvider, std::make_shared<FakeUrlOpener>());
        harness.container.overrideWithValue(reportBrowserFileProvider,
                                            std::make_shared<ReportBrowserFile>(dir.filePath(QStringLiteral("r"))));
        // Two parts cannot be drawn, the inline picture and the svg, with ordinary text before and
        // after them.
        const QString html = QStringLiteral("<h1>Vendas</h1><p><img src=\"data:image/png;base64,quebrado\"></p>"
                                            "<svg><text>gráfico</text></svg><p>Total: 42</p>");
        QVERIFY(harness.load(QStringLiteral("screens/viewers/HtmlViewerScreen.qml"),
                             {{QStringLiteral("html"), html}, {QStringLiteral("title"), QStringLiteral("Vendas")},
                              {QStringLiteral("simplified"), true}},
                             {800, 600}));
        QQuickItem* text = nullptr;
        // The assignment sits inside the macro so that the search is repeated until the item
        // exists, and `text` is then set for the lines below.
        QTRY_VERIFY((text = harness.find(QStringLiteral("htmlReportText"))));
        harness.settle();
        // Reading the markup back into a document gives the text as a reader sees it, so tags and
        // entities cannot upset the count.
        QTextDocument shown;
        shown.setHtml(text->property("text").toString());
        const QString plain = shown.toPlainText();
        QCOMPARE(plain.count(QStringLiteral("Não foi possível renderizar parte do relatório.")), 2);
        QVERIFY(plain.contains(QStringLiteral("Vendas")));
        QVERIFY(plain.contains(QStringLiteral("Total: 42")));
        // The words inside the drawing must not leak out next to the notice that replaces it.
        QVERIFY(!plain.contains(QStringLiteral("gráfico")));
    }

    void simplifiedViewAsksBeforeALinkOpens()
    {
        QTemporaryDir dir;
        auto system = std::make_shared<FakeUrlOpener>();
        QmlHarness harness;
        harness.container.overrideWithValue<UrlOpener>(urlOpenerProvider, system);
        harness.container.overrideWithValue(reportBrowserFileProvider,
                                            std::make_shared<ReportBrowserFile>(dir.filePath(QStringLiteral("r"))));
        // Besides the link, the report carries a remote picture and a script, which must be gone
        // from the text given to the item.
        const QString html = QStringLiteral("<h1>Vendas</h1><p><a href=\"https://kova.example/painel\">painel</a></p>"
                                            "<img src=\"https://127.0.0.1:9/remota.png\"><script>x()</script>");
        QVERIFY(harness.load(QStringLiteral("screens/viewers/HtmlViewerScreen.qml"),
                             {{QStringLiteral("html"), html}, {QStringLiteral("title"), QString()},
                              {QStringLiteral("simplified"), true}},
                             {800, 600}));
        QQuickItem* text = nullptr;
        QTRY_VERIFY((text = harness.find(QStringLiteral("htmlReportText"))));
        // The screen was given an empty title, so the default from displayTitle() is expected.
        QCOMPARE(harness.find(QStringLiteral("htmlViewerTitle"))->property("text").toString(), QStringLiteral("Relatório"));
        QVERIFY(!text->property("text").toString().contains(QLatin1String("remota")));
        QVERIFY(!text->property("text").toString().contains(QLatin1String("script")));

        // The signal is raised directly, which spares the test from working out where the link
        // lies on screen.
        QMetaObject::invokeMethod(text, "linkActivated", Q_ARG(QString, QStringLiteral("https://kova.example/painel")));
        QObject* dialog = harness.findObject(QStringLiteral("htmlLinkConfirm"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(system->opened.isEmpty()); // nothing opens before the answer
        harness.click(qobject_cast<QQuickItem*>(harness.findObject(QStringLiteral("htmlLinkOpen"))));
        // Comparing the whole list also shows that the address was opened once and not twice.
        QTRY_COMPARE(system->opened, QList<QUrl>{QUrl(QStringLiteral("https://kova.example/painel"))});

        // mail and anchors do nothing
        QMetaObject::invokeMethod(text, "linkActivated", Q_ARG(QString, QStringLiteral("mailto:a@b.c")));
        // The dialog may still be closing after the first answer, so the check is repeated until
        // it is no longer visible.
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // "Abrir no navegador" writes the file and hands its address to the system
        harness.click(harness.find(QStringLiteral("htmlOpenInBrowser")));
        // Two in all: the https link from before and now the file. The mail link added nothing.
        QTRY_COMPARE(system->opened.size(), 2);
        QVERIFY(system->opened.last().isLocalFile());
        QVERIFY(system->opened.last().toLocalFile().contains(QLatin1String("kova_relatorio_")));
    }
};

// The class has Q_OBJECT but lives in a .cpp file, so the moc output must be included here, after
// the class definition.
KOVA_TEST_MAIN(TestHtmlReport)
#include "tst_html_report.moc"
