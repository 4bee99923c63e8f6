/*
 * Drives the PDF screen with files written to disk and reads the result from the visible items. A
 * test usually makes its bytes with makePdf() or by hand, stores them with writeFile(), loads the
 * screen with open() and compares what textOf() returns. The temporary folder and the fake opener
 * belong to the class, so they last through all the slots: a file name used again is overwritten,
 * and a changed setting on the fake carries over until it is put back.
 */
#include "plugins/pdf/pdf_viewer_model.h"
#include "platform/links/url_opener_provider.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_url_opener.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

// The PDF viewer: a real document opens with its page count; a file that is empty, cut
// short or no PDF at all is refused before the renderer sees it, deleted, and explained;
// one the renderer refuses can be checked again or handed to the system.
class TestPdfViewer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Shared by every harness that open() makes, so a test can change its answer before the click
    // that uses it.
    std::shared_ptr<FakeUrlOpener> system = std::make_shared<FakeUrlOpener>();

    // A document of `pages` pages made with QPdfWriter.
    QByteArray makePdf(int pages)
    {
        QByteArray bytes;
        {
            // The block makes the painter, writer and buffer go, in that order, before the bytes
            // are returned. The PDF is only complete once painting has ended, so returning from
            // inside would risk a document without its end.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setTitle(QStringLiteral("Relatório"));
            QPainter painter(&writer);
            for (int page = 1; page <= pages; ++page) {
                // The writer starts out on a first page, so three pages take only two calls to
                // newPage().
                if (page > 1)
                    writer.newPage();
                painter.drawText(QPointF(200, 400), QStringLiteral("Página %1").arg(page));
            }
        }
        return bytes;
    }

    // Replaces a file of the same name and returns an empty path if it cannot be opened. The file
    // is closed on return, so the screen finds all the bytes in place.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(bytes);
        return path;
    }

    // The caller owns the harness, and the screen lives as long as it is held. An empty name makes
    // the screen show its default title.
    std::unique_ptr<QmlHarness> open(const QString& path, const QString& name)
    {
        auto harness = std::make_unique<QmlHarness>();
        harness->container.overrideWithValue<UrlOpener>(urlOpenerProvider, system);
        harness->load(QStringLiteral("screens/viewers/PdfViewerScreen.qml"),
                      {{QStringLiteral("localPath"), path}, {QStringLiteral("fileName"), name}}, {800, 600});
        return harness;
    }

    // A missing item and a hidden one both give an empty string, so comparing with QString() means
    // "not shown".
    static QString textOf(const QmlHarness& harness, const char* name)
    {
        QQuickItem* item = harness.find(QString::fromLatin1(name));
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }

private slots:
    void aThreePageDocumentOpensWithItsPageCount()
    {
        const QString path = writeFile(QStringLiteral("tres.pdf"), makePdf(3));
        auto harness = open(path, QStringLiteral("tres.pdf"));
        QVERIFY(harness->root());
        QCOMPARE(textOf(*harness, "pdf_viewer_title"), QStringLiteral("tres.pdf"));
        // The counter is waited for, as the pages may not be ready when load() returns. It shows
        // the current page, then the total.
        QTRY_COMPARE(textOf(*harness, "pdf_viewer_counter"), QStringLiteral("1 / 3"));
        QVERIFY(harness->find(QStringLiteral("pdf_viewer_pages")));
        QVERIFY(QFile::exists(path));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // "missing": no file at all
        QTest::addColumn<QString>("error");
        const QByteArray pdf = makePdf(3);
        QTest::newRow("missing") << QByteArray("missing") << "O arquivo baixado está vazio.";
        QTest::newRow("empty") << QByteArray() << "O arquivo baixado está vazio.";
        QTest::newRow("an html page") << QByteArray("<html><body>erro</body></html>") << "O que foi baixado não é um PDF.";
        // Half of a real document still has the PDF header but not its end, which is why it gets a
        // different message from the html page.
        QTest::newRow("truncated") << pdf.left(pdf.size() / 2) << "O download do PDF ficou pela metade.";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // The marker word selects a path that no test writes to, so the file is truly absent; the
        // screen gives it the same message as an empty one.
        const QString path = bytes == "missing" ? dir.filePath(QStringLiteral("nada.pdf"))
                                                : writeFile(QStringLiteral("r.pdf"), bytes);
        auto harness = open(path, QString());
        // Waiting for the error first lets the checks below run without retries.
        QTRY_COMPARE(textOf(*harness, "viewerErrorText"), error);
        QCOMPARE(textOf(*harness, "viewerErrorDetail"), PdfViewerModel::problemDetail());
        QCOMPARE(textOf(*harness, "pdf_viewer_title"), QStringLiteral("Documento PDF"));
        QVERIFY(!QFile::exists(path)); // the next "Ver" downloads it again
        // The retry button exists but stays hidden, since the file is gone and there is nothing
        // left to check again.
        QVERIFY(!harness->find(QStringLiteral("pdf_viewer_tentar_de_novo"))->isVisible());
        QVERIFY(harness->find(QStringLiteral("pdf_viewer_abrir_no_sistema"))->isVisible());
        QCOMPARE(textOf(*harness, "pdf_viewer_counter"), QString());
    }

    void aFileTheRendererRefusesCanBeCheckedAgain()
    {
        // The header and the end marker are both there, so the file passes the check made before
        // rendering; the filler between them is what the renderer cannot read.
        const QString path = writeFile(QStringLiteral("estranho.pdf"),
                                       QByteArray("%PDF-1.4\n") + QByteArray(2000, 'z') + QByteArray("\n%%EOF\n"));
        auto harness = open(path, QStringLiteral("estranho.pdf"));
        QTRY_COMPARE(textOf(*harness, "viewerErrorText"), PdfViewerModel::engineRefusedText());
        QVERIFY(QFile::exists(path)); // kept: the check found nothing wrong
        QQuickItem* retry = harness->find(QStringLiteral("pdf_viewer_tentar_de_novo"));
        QVERIFY(retry && retry->isVisible());

        // a good document in its place opens on "Baixar de novo" (it checks and opens again)
        writeFile(QStringLiteral("estranho.pdf"), makePdf(2));
        harness->click(retry);
        QTRY_COMPARE(textOf(*harness, "pdf_viewer_counter"), QStringLiteral("1 / 2"));
    }

    void openWithAnotherAppThatFailsSaysSo()
    {
        // A cut file brings up the error page, where the button for the system is.
        const QString path = writeFile(QStringLiteral("curto.pdf"), QByteArray("%PDF-1.4 cut"));
        system->succeed = false;
        auto harness = open(path, QString());
        QTRY_VERIFY(harness->find(QStringLiteral("pdf_viewer_abrir_no_sistema"))->isVisible());
        harness->click(harness->find(QStringLiteral("pdf_viewer_abrir_no_sistema")));
        QTRY_COMPARE(textOf(*harness, "viewerSnackBarText"), PdfViewerModel::noAppText());
        // Put back because the other tests share this fake.
        system->succeed = true;
    }
};

KOVA_TEST_MAIN(TestPdfViewer)
#include "tst_pdf_viewer.moc"
