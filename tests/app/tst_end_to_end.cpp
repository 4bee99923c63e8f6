#include "app/app_startup.h"
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "core/providers/provider_container.h"
#include "features/auth/data/auth_providers.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The program as a user meets it, in one process: it starts against the chat server, the
// sign-in screen appears, a demo user signs in, the shell appears, signing out returns to
// the sign-in screen.
class TestEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<FakeChatServer> server;

    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        server = std::make_unique<FakeChatServer>();
        QVERIFY(server->start());
        seedDemoAccounts(server->state());
        qputenv("KOVA_SERVER_URL", server->baseUrl().toString().toUtf8());
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    void signInAndOut()
    {
        QQuickWindow window;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        const QString assets = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../data"));
        auto startup = std::make_unique<AppStartup>(&window, &engine, assets);
        startup->attachToEngine();

        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Kova/app/qml/Main.qml")));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy firstFrame(startup.get(), &AppStartup::firstFrame);
        QVERIFY(startup->start(root.get()));
        QCOMPARE(window.width(), 1100);
        QCOMPARE(window.title(), QStringLiteral("Kova Messenger"));
        root->setSize(window.contentItem()->size());

        // Restore finds nobody signed in: the sign-in screen.
        QTRY_VERIFY(firstFrame.count() == 1);
        QTRY_VERIFY_WITH_TIMEOUT(find(window.contentItem(), QStringLiteral("loginScreen")), 10000);
        QQuickItem* username = find(window.contentItem(), QStringLiteral("loginUsername.input"));
        QQuickItem* password = find(window.contentItem(), QStringLiteral("loginPassword.input"));
        QVERIFY(username && password);
        username->forceActiveFocus();
        QmlHarness::typeText(&window, QStringLiteral("Demo"));
        password->forceActiveFocus();
        QmlHarness::typeText(&window, QStringLiteral("demo1234"));
        QTest::keyClick(&window, Qt::Key_Return);

        ProviderContainer& container = startup->container();
        QTRY_COMPARE_WITH_TIMEOUT(container.read(sessionControllerProvider)->currentUsername(), QStringLiteral("demo"), 10000);
        QTRY_VERIFY(find(window.contentItem(), QStringLiteral("adaptiveShell")));
        QTRY_VERIFY(!find(window.contentItem(), QStringLiteral("loginScreen")));
        QCOMPARE(container.read(routerProvider)->location(), QStringLiteral("/"));
        QVERIFY(find(window.contentItem(), QStringLiteral("navigationRail")));

        QCoro::waitFor(container.read(sessionControllerProvider)->logout());
        QCOMPARE(container.read(routerProvider)->location(), QStringLiteral("/login"));
        QTRY_VERIFY_WITH_TIMEOUT(find(window.contentItem(), QStringLiteral("loginScreen")), 10000);
        QTRY_VERIFY(!find(window.contentItem(), QStringLiteral("adaptiveShell")));
        // The last user name is offered again.
        QTRY_COMPARE(find(window.contentItem(), QStringLiteral("loginUsername.input"))->property("text").toString(),
                     QStringLiteral("demo"));

        root.reset();
        startup.reset();
    }
};

KOVA_TEST_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
