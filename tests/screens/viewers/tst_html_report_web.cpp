#include "features/viewers/data/report_browser_file.h"
#include "features/viewers/data/report_browser_file_provider.h"
#include "platform/links/url_opener_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_url_opener.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

// A report in the real web engine (one start for the whole class: it is costly). The
// report holds a remote picture, a remote and an inline script, a remote style sheet and a
// meta refresh: the server sees no request, no script runs, nothing navigates; a click on
// an https link asks before anything opens.
class TestHtmlReportWeb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    void theReportFetchesRunsAndNavigatesNothing()
    {
        ServerTestRig rig;
        const QString base = rig.server->baseUrl().toString();
        QTemporaryDir dir;
        auto system = std::make_shared<FakeUrlOpener>();
        QmlHarness harness;
        harness.container.overrideWithValue<UrlOpener>(urlOpenerProvider, system);
        harness.container.overrideWithValue(reportBrowserFileProvider,
                                            std::make_shared<ReportBrowserFile>(dir.filePath(QStringLiteral("r"))));
        const QString html = QStringLiteral(
            "<html><head><title>Original</title>"
            "<meta http-equiv=\"refresh\" content=\"0;url=%1/api/refresh.php\">"
            "<link rel=\"stylesheet\" href=\"%1/api/style.css\">"
            "<script src=\"%1/api/script.js\"></script>"
            "<script>document.title = 'executado';</script></head>"
            "<body style=\"margin:0\"><img src=\"%1/api/remota.png\">"
            "<a id=\"l\" href=\"https://kova.example/painel\" "
            "style=\"display:block;position:fixed;left:0;top:0;width:100%;height:100%\">painel</a>"
            "</body></html>")
                                 .arg(base);
        QVERIFY(harness.load(QStringLiteral("screens/viewers/HtmlViewerScreen.qml"),
                             {{QStringLiteral("html"), html}, {QStringLiteral("title"), QStringLiteral("Vendas")}},
                             {800, 600}));

        QQuickItem* view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = harness.find(QStringLiteral("htmlReportWebView"))), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(view->property("ready").toBool(), 30000);
        QObject* guard = harness.findObject(QStringLiteral("htmlReportGuard"));
        QVERIFY(guard);
        // the meta refresh was asked for and refused; the picture and the style sheet (and the
        // script, when the engine asks for it) were blocked before they left the engine
        QTRY_VERIFY_WITH_TIMEOUT(guard->property("refusedNavigations").toInt() >= 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(guard->property("blockedRequests").toInt() >= 2, 20000);
        QVERIFY2(rig.server->requests().isEmpty(), qPrintable(rig.server->requests().value(0).path));
        QObject* web = harness.findObject(QStringLiteral("htmlReportWeb"));
        QCOMPARE(web->property("title").toString(), QStringLiteral("Original")); // no script ran
        QVERIFY(!harness.find(QStringLiteral("htmlReportFallback")));

        // a click on the link: nothing navigates, the user is asked first
        QTest::mouseClick(harness.view(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        QObject* dialog = harness.findObject(QStringLiteral("htmlLinkConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 20000);
        QCOMPARE(dialog->property("url").toString(), QStringLiteral("https://kova.example/painel"));
        QVERIFY(system->opened.isEmpty());
        QCOMPARE(web->property("title").toString(), QStringLiteral("Original"));
        harness.click(qobject_cast<QQuickItem*>(harness.findObject(QStringLiteral("htmlLinkOpen"))));
        QTRY_COMPARE(system->opened, QList<QUrl>{QUrl(QStringLiteral("https://kova.example/painel"))});
        QVERIFY(rig.server->requests().isEmpty());
    }
};

KOVA_TEST_MAIN(TestHtmlReportWeb)
#include "tst_html_report_web.moc"
