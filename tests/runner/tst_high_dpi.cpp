// The program's identity and its high-DPI settings, which must be in place before the
// application object exists.

#include "engine_project.h"
#include "host_program.h"
#include "quick_engine_view.h"
#include "quick_host_window.h"
#include "support/harness/private_test_home.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace kova::host;

class HighDpiTest : public QObject {
    Q_OBJECT

private slots:
    void scaleFactorsAreUsedAsTheyAre()
    {
        QCOMPARE(QGuiApplication::highDpiScaleFactorRoundingPolicy(), Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    }

    void windowOpensAtItsLogicalSizeOnA150PercentScreen()
    {
        EngineProject project;
        project.modulePath = KOVA_FAKE_MODULE;
        QuickEngineView view(project);
        QuickHostWindow host(view);
        QVERIFY(host.open(QStringLiteral("Kova Messenger"), {10, 10}, {1280, 720}));
        QQuickWindow* window = host.window();
        QCOMPARE(window->devicePixelRatio(), 1.5);
        QCOMPARE(window->size(), QSize(1280, 720));
        QCOMPARE(window->size() * window->devicePixelRatio(), QSize(1920, 1080));
    }

    void versionIsThePackageInformation()
    {
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(KOVA_TEST_VERSION_DISPLAY));
        QCOMPARE(QString::fromLatin1(hostVersionDisplay()), QStringLiteral("1.45.02+53"));
        QCOMPARE(QString::fromLatin1(hostVersionNumeric()), QStringLiteral("1.45.2.53"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kova Messenger"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("com.tembrix"));
    }
};

int main(int argc, char* argv[])
{
    // Everything the test writes for "the user" stays in a home of its own, gone at the end.
    const kova::test::PrivateTestHome home;
    // A 150 % screen; the host's settings come before the application object, as in the program.
    qputenv("QT_SCALE_FACTOR", "1.5");
    prepareApplicationIdentity();
    QGuiApplication app(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_high_dpi.moc"
