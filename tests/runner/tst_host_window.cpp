// The top-level window and the engine view inside it, on the stand-in module and on the
// real application module.

#include "engine_project.h"
#include "quick_engine_view.h"
#include "quick_host_window.h"
#include "support/harness/test_main.h"

#include <QLibrary>
#include <algorithm>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace kova::host;

namespace {

// The assets folder deliberately does not exist; the tests here depend on the module path and the
// arguments alone.
EngineProject projectFor(const QString& module, std::vector<std::string> arguments = {})
{
    EngineProject project;
    project.assetsDir = "/nonexistent/data";
    project.modulePath = module.toStdString();
    project.arguments = std::move(arguments);
    return project;
}

// QLibrary objects for the same file share one loaded library, so this reads the log of the very
// copy that the view uses. The text is copied into the QString at once. If the library or the
// symbol cannot be found, the result is empty.
QString fakeModuleLog()
{
    QLibrary fake(QStringLiteral(KOVA_FAKE_MODULE));
    auto log = reinterpret_cast<const char* (*)()>(fake.resolve("kova_fake_module_log"));
    return log ? QString::fromUtf8(log()) : QString();
}

void clearFakeModuleLog()
{
    QLibrary fake(QStringLiteral(KOVA_FAKE_MODULE));
    if (auto clear = reinterpret_cast<void (*)()>(fake.resolve("kova_fake_module_clear_log")))
        clear();
}

// The root view is a visual child of the window's content, not a QObject child.
QQuickItem* childNamed(QQuickItem* parent, const QString& name)
{
    // childItems() returns a new list on each call, so one copy is kept for both iterators to
    // belong to. Only direct children are searched, and the result is null if none has the name.
    const QList<QQuickItem*> children = parent->childItems();
    const auto it = std::find_if(children.cbegin(), children.cend(), [&](QQuickItem* i) { return i->objectName() == name; });
    return it == children.cend() ? nullptr : *it;
}

} // namespace

// Runs the window and the view inside the test process, where their state can be read directly. In
// each test the view is declared before the host that refers to it, so the host is destroyed
// first; keep that order in new tests.
class HostWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row. The variable and the module's
    // log belong to the whole process, so a failure requested by one row, or its log lines, would
    // otherwise carry over into the next.
    void init()
    {
        qunsetenv("KOVA_FAKE_MODULE_FAIL");
        clearFakeModuleLog();
    }

    void opensHiddenUntilTheFirstFrame()
    {
        QuickEngineView view(projectFor(QStringLiteral(KOVA_FAKE_MODULE)));
        QuickHostWindow host(view);
        // Connected before open(), so that no early signal is missed.
        QSignalSpy revealed(&host, &QuickHostWindow::revealed);
        QVERIFY(host.open(QStringLiteral("Kova Messenger"), {10, 10}, {1280, 720}));

        QQuickWindow* window = host.window();
        QCOMPARE(window->title(), QStringLiteral("Kova Messenger"));
        QCOMPARE(window->position(), QPoint(10, 10));
        QCOMPARE(window->size(), QSize(1280, 720));
        // Mapped, but nothing of it can be seen before it has drawn.
        QVERIFY(!host.isRevealed());
        // The window is shown but fully transparent, so it can draw its first frame without being
        // seen.
        QCOMPARE(window->opacity(), 0.0);
        QVERIFY(fakeModuleLog().contains(QLatin1String("run visible=0")));

        // wait() counts only a signal emitted while it runs. Nothing between open() and this line
        // may process events, or the reveal could already be over and the wait would time out.
        QVERIFY(revealed.wait());
        QVERIFY(host.isRevealed());
        QCOMPARE(window->opacity(), 1.0);
        QVERIFY(window->isVisible());
        QVERIFY(childNamed(window->contentItem(), QStringLiteral("fakeRootView")));
    }

    void platformServicesAreRegisteredInTheirOrderBeforeTheRootView()
    {
        QuickEngineView view(projectFor(QStringLiteral(KOVA_FAKE_MODULE)));
        QuickHostWindow host(view);
        QVERIFY(host.open(QStringLiteral("Kova Messenger"), {10, 10}, {1280, 720}));

        // The native plugins of the Windows program, kind by kind, in their order.
        const std::vector<std::string> expected = {
            "connectivity", "emoji_picker", "file_selector", "push_service", "secure_storage",
            "webrtc", "native_engine_context", "audio_player", "desktop_notifier", "pdf_renderer",
            "permissions", "audio_recorder", "screen_info", "sqlite", "clipboard_drag_drop",
            "system_tray", "url_launcher", "web_view", "window_manager"};
        // Comparing vectors checks the order as well as the names. The log below then shows that
        // the module received the services too, not just that the view recorded them.
        QVERIFY(view.registeredServices() == expected);

        const QStringList lines = fakeModuleLog().split(QLatin1Char('\n'));
        QStringList services;
        // "service " is 8 characters long, so mid(8) leaves the bare name.
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("service ")))
                services << line.mid(8);
        }
        QCOMPARE(services.size(), int(expected.size()));
        QCOMPARE(services.first(), QStringLiteral("connectivity"));
        QCOMPARE(services.last(), QStringLiteral("window_manager"));
        // The index is -1 when no line matches exactly, hence the separate check for >= 0 before
        // the order is judged.
        const int lastService = lines.indexOf(QStringLiteral("service window_manager"));
        const auto run = std::find_if(lines.cbegin(), lines.cend(), [](const QString& l) { return l.startsWith(QLatin1String("run ")); }) - lines.cbegin();
        QVERIFY(lastService >= 0 && run > lastService);
    }

    void failedStartShowsNoWindow_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("fail");
        QTest::newRow("missing module") << QStringLiteral("/nonexistent/data/app.so") << QByteArray();
        QTest::newRow("engine refuses") << QStringLiteral(KOVA_FAKE_MODULE) << QByteArray("create");
        QTest::newRow("root view fails") << QStringLiteral(KOVA_FAKE_MODULE) << QByteArray("run");
    }

    void failedStartShowsNoWindow()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, fail);
        // Has to be set before open(), during which the failure must occur. init() removes it
        // again before the next row.
        if (!fail.isEmpty())
            qputenv("KOVA_FAKE_MODULE_FAIL", fail);
        QuickEngineView view(projectFor(module));
        QuickHostWindow host(view);
        QVERIFY(!host.open(QStringLiteral("Kova Messenger"), {10, 10}, {1280, 720}));
        QVERIFY(!host.isRevealed());
        // A failed start may leave the view without a window or with one that was never shown;
        // both are accepted.
        QVERIFY(!view.window() || !view.window()->isVisible());
        QVERIFY(!fakeModuleLog().contains(QLatin1String("visible 1")));
    }

    void argumentsReachTheModule()
    {
        QuickEngineView view(projectFor(QStringLiteral(KOVA_FAKE_MODULE), {"one", "", "três"}));
        QuickHostWindow host(view);
        QVERIFY(host.open(QStringLiteral("Kova Messenger"), {10, 10}, {1280, 720}));
        const QString log = fakeModuleLog();
        // Matching several lines as one string also checks that they follow each other. "one" is
        // 6f6e65 in hexadecimal, and the empty argument leaves nothing after its number and space.
        QVERIFY(log.contains(QLatin1String("create argc=3\narg 0 6f6e65\narg 1 \narg 2 ") + QLatin1String(QByteArray("três").toHex())));
    }

    // The two flags cover all four combinations. With both set, the window is minimised and then
    // hidden, so making it visible is not enough; with neither, only activation is left to do.
    void bringToFrontRestoresShowsAndActivates_data()
    {
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("hide");
        QTest::newRow("minimised") << true << false;
        QTest::newRow("hidden in the tray") << false << true;
        QTest::newRow("minimised, then hidden") << true << true;
        QTest::newRow("behind other windows") << false << false;
    }

    void bringToFrontRestoresShowsAndActivates()
    {
        QFETCH(bool, minimise);
        QFETCH(bool, hide);
        QuickEngineView view(projectFor(QStringLiteral(KOVA_FAKE_MODULE)));
        QuickHostWindow host(view);
        QSignalSpy revealed(&host, &QuickHostWindow::revealed);
        QVERIFY(host.open(QStringLiteral("Kova Messenger"), {10, 10}, {1280, 720}));
        // Waits for the normal start to be over, so the reveal cannot interfere with the state set
        // up below.
        QVERIFY(revealed.wait());
        QQuickWindow* window = host.window();
        if (minimise)
            window->showMinimized();
        if (hide)
            window->hide();

        host.bringToFront();
        QVERIFY(window->isVisible());
        QVERIFY(!(window->windowStates() & Qt::WindowMinimized));
        // Activation is confirmed by the window system through events, so it is polled, while
        // visibility and the minimised state must be right as soon as bringToFront() returns.
        QTRY_VERIFY(window->isActive());
    }

    void realModuleBuildsItsRootViewInTheHostWindow()
    {
        QuickEngineView view(projectFor(QStringLiteral(KOVA_APP_MODULE), {"--anything"}));
        QuickHostWindow host(view);
        QVERIFY2(host.open(QStringLiteral("Kova Messenger"), {10, 10}, {1280, 720}), qPrintable(view.errorString()));
        QQuickWindow* window = host.window();
        QQuickItem* root = childNamed(window->contentItem(), QStringLiteral("rootView"));
        QVERIFY(root);
        // childNamed() searches visual children, so this states outright that the root view sits
        // directly in the window's content.
        QCOMPARE(root->parentItem(), window->contentItem());
        // The module's start-up gives the window its own size.
        QTRY_COMPARE(root->size(), QSizeF(1100, 720));
        QCOMPARE(window->minimumSize(), QSize(800, 600));
        // 900 x 650 lies above the minimum of 800 x 600, so the size is not held back by it, and
        // the root view must follow the window exactly.
        window->resize(900, 650);
        QTRY_COMPARE(root->size(), QSizeF(900, 650));
        QTRY_VERIFY(host.isRevealed());

        // From here the view reports no window, so the `window` and `root` pointers taken above
        // must not be used any more.
        view.destroy();
        QVERIFY(!view.window());
    }
};

KOVA_TEST_MAIN(HostWindowTest)
#include "tst_host_window.moc"
