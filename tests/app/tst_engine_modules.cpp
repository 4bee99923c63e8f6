#include "support/harness/program_run.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>

// The heavy engines stay out of the program until first use: signed out, with the sign-in
// screen drawn, the process has mapped neither the web engine, nor QtPdf, nor the modules that
// hold the engines; opening a PDF brings its module with QtPdf, and the report's web view
// module the web engine.
class TestEngineModules : public QObject {
    Q_OBJECT

    // The file names of the shared objects this process has mapped.
    static QStringList mappedLibraries()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return {};
        QStringList names;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash < 0)
                continue;
            const QString name = QString::fromLocal8Bit(line.mid(line.lastIndexOf('/') + 1));
            if (name.contains(QLatin1String(".so")) && !names.contains(name))
                names << name;
        }
        return names;
    }

    static QStringList mappedMatching(const QStringList& prefixes)
    {
        QStringList found;
        for (const QString& name : mappedLibraries())
            for (const QString& prefix : prefixes)
                if (name.startsWith(prefix))
                    found << name;
        return found;
    }

    static const inline QStringList kWebEngine = {QStringLiteral("libQt6WebEngine"), QStringLiteral("libkova_reports")};
    static const inline QStringList kPdf = {QStringLiteral("libQt6Pdf"), QStringLiteral("libkova_pdf")};

    static QByteArray twoPagePdf()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 400), QStringLiteral("Página 1"));
        writer.newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("Página 2"));
        painter.end();
        return bytes;
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void enginesLoadOnFirstUse()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("KOVA_SERVER_URL", "http://127.0.0.1:9"); // nobody is signed in: no request

        // The program to its sign-in screen, drawn.
        auto run = std::make_unique<ProgramRun>();
        QVERIFY(run->launch());
        QTRY_VERIFY_WITH_TIMEOUT(run->firstFrame->count() == 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(run->find(QStringLiteral("loginScreen")), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(&run->window));
        QVERIFY2(mappedMatching(kWebEngine).isEmpty(), qPrintable(mappedMatching(kWebEngine).join(u' ')));
        // The brand icon is read without asking every image plugin (QtPdf's among them).
        const QStringList pdfAtStart = mappedMatching(kPdf + QStringList{QStringLiteral("libqpdf")});
        QVERIFY2(pdfAtStart.isEmpty(), qPrintable(pdfAtStart.join(u' ')));

        // A PDF opens in its viewer: QtPdf comes with it, the web engine does not.
        const QString path = home.filePath(QStringLiteral("dois.pdf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(twoPagePdf());
        }
        QmlHarness pdf;
        QVERIFY(pdf.load(QStringLiteral("screens/viewers/PdfViewerScreen.qml"),
                         {{QStringLiteral("localPath"), path}, {QStringLiteral("fileName"), QStringLiteral("dois.pdf")}},
                         {800, 600}));
        QTRY_COMPARE_WITH_TIMEOUT(pdf.find(QStringLiteral("pdf_viewer_counter"))->property("text").toString(),
                                  QStringLiteral("1 / 2"), 20000);
        const QStringList pdf6 = mappedMatching(kPdf);
        QVERIFY2(pdf6.contains(QStringLiteral("libkova_pdf.so")), qPrintable(pdf6.join(u' ')));
        QVERIFY2(!pdf6.filter(QStringLiteral("libQt6Pdf.so")).isEmpty(), qPrintable(pdf6.join(u' ')));
        QVERIFY2(mappedMatching(kWebEngine).isEmpty(), qPrintable(mappedMatching(kWebEngine).join(u' ')));

        // The report's web view imports its module: that brings the web engine.
        QmlHarness web;
        QVERIFY(web.load(QStringLiteral("screens/viewers/HtmlViewerScreen.qml"),
                         {{QStringLiteral("html"), QStringLiteral("<p>ok</p>")}, {QStringLiteral("simplified"), true}},
                         {800, 600}));
        QVERIFY2(mappedMatching(kWebEngine).isEmpty(), qPrintable(mappedMatching(kWebEngine).join(u' ')));
        QQmlComponent component(web.view()->engine());
        component.setData("import QtQml\nimport Kova.Reports\nQtObject {}\n", QUrl());
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        const QStringList web6 = mappedMatching(kWebEngine);
        QVERIFY2(web6.contains(QStringLiteral("libkova_reports.so")), qPrintable(web6.join(u' ')));
        QVERIFY2(!web6.filter(QStringLiteral("libQt6WebEngineCore.so")).isEmpty(), qPrintable(web6.join(u' ')));
    }
};

KOVA_TEST_MAIN(TestEngineModules)
#include "tst_engine_modules.moc"
