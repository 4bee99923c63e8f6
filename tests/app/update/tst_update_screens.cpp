/*
 * Drives the update button and dialog in a loaded application window, with the real manifest
 * client, downloader and updater talking to a fake server. init() publishes version 2.0.0 and
 * loadApp() reports 1.0.0 as installed, so a click on the button finds a newer version. Each test
 * calls loadApp() itself because the launcher decides whether the dialog offers a download, and
 * injects a fault before the click whose request it should hit. Results are read from item
 * properties, the server's record of requests and the download folder.
 */
#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "data/updater/installer_launcher.h"
#include "data/updater/network_manifest_fetch.h"
#include "data/updater/windows_updater.h"
#include "data/updater/windows_updater_provider.h"
#include "features/auth/domain/auth_actions_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/fake_server/fake_auth_actions.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/plain_transport_for_https.h"
#include "support/harness/qml_harness.h"
#include "support/harness/sidebar_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Records the installers it is asked to start.
class CountingLauncher final : public InstallerLauncher {
public:
    QStringList launched;
    void launch(const QString& path, const QStringList&) override { launched << path; }
};

} // namespace

// The self-updater as the user meets it in the window: the rail's update button and the
// update dialog, against the fake chat server's manifest and installer.
class TestUpdateScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeChatServer> server;
    std::unique_ptr<QTemporaryDir> downloads;
    std::unique_ptr<QmlHarness> harness;
    std::unique_ptr<SidebarHarness> sidebarData;

    // Depends on the port, so it can be used only after the server has started.
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(server->port()); }

    /// The window on the home screen, its updater reaching the fake server; `launcher` null:
    /// a system that cannot start an installer.
    void loadApp(std::shared_ptr<InstallerLauncher> launcher)
    {
        auto network = std::make_shared<PlainTransportForHttps>();
        // The installed version is fixed at 1.0.0, below the published 2.0.0, whatever version the
        // program is built as.
        auto manifest = std::make_shared<ManifestClient>(base(), networkManifestFetch(network),
                                                         [] { return QStringLiteral("1.0.0"); });
        auto downloader = std::make_shared<UpdateDownloader>(network, base());
        const QString folder = downloads->path();
        // The folder is captured by value, so the updater can ask for it without reaching back
        // into the test object.
        auto updater = std::make_shared<WindowsUpdater>(manifest, downloader, std::move(launcher),
                                                        [folder] { return folder; });

        harness = std::make_unique<QmlHarness>();
        sidebarData = std::make_unique<SidebarHarness>(harness->container, QStringLiteral("demo"), std::make_shared<FakeClock>());
        // All overrides go in before the load, so the views find these objects the first time they
        // read a provider. The authenticated session puts the window on the home screen, where the
        // rail is, instead of the sign-in.
        harness->container.overrideWithValue(routerProvider, std::make_shared<Router>(RouterSessionState::Authenticated));
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::make_shared<InMemoryKeyValueStore>());
        harness->container.overrideWithValue<AuthActions>(authActionsProvider, std::make_shared<FakeAuthActions>());
        harness->container.overrideWithValue<WindowsUpdater>(windowsUpdaterProvider, updater);
        QVERIFY(harness->load(QStringLiteral("app/qml/AppRoot.qml"), {}, {1100, 720}));
        // The tests click the button right after this function, so it has to be on screen by then.
        QVERIFY(harness->waitUntilShown(QStringLiteral("rail.update")));
    }
    // A missing item and an item without text both give an empty string.
    QString text(const QString& objectName) const
    {
        QQuickItem* item = harness->find(objectName);
        return item ? item->property("text").toString() : QString();
    }
    // Does not check for a missing button; it relies on loadApp() having waited for it.
    QString tip() const { return harness->find(QStringLiteral("rail.update"))->property("tip").toString(); }
    // A dialog that does not exist counts as closed, so this may be called before it has ever been
    // opened.
    bool dialogOpen() const
    {
        QObject* dialog = harness->findObject(QStringLiteral("updateDialog"));
        return dialog && dialog->property("visible").toBool();
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeChatServer>();
        // Comes before the manifest is filled in, because its address contains the port.
        QVERIFY(server->start());
        downloads = std::make_unique<QTemporaryDir>();
        QVERIFY(downloads->isValid());
        // The same bytes are served and hashed, so a completed download would match the manifest.
        const QByteArray installer(600 * 1024, 'k');
        server->state().updateFiles.insert(QStringLiteral("kova.exe"), installer);
        server->state().updateManifest = QJsonObject{
            {QStringLiteral("version"), QStringLiteral("2.0.0")},
            {QStringLiteral("url"), base() + QStringLiteral("/public/update/kova.exe")},
            {QStringLiteral("sha256"),
             QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex())}};
    }
    void cleanup()
    {
        // The window goes first, while the server and the folder its updater uses still exist.
        harness.reset();
        sidebarData.reset();
        // Lets go of requests a hang fault is still holding before the server is destroyed.
        server->dropHeld();
        server.reset();
        downloads.reset();
    }

    // Where nothing could start the installer the offer says so at once, offers no download
    // and fetches nothing.
    void withoutALauncherTheOfferSaysSoAndDownloadsNothing()
    {
        loadApp(nullptr);
        harness->click(harness->find(QStringLiteral("rail.update")));
        // The dialog opens only after the manifest has come back from the server, hence the wait.
        QTRY_VERIFY(dialogOpen());
        QCOMPARE(text(QStringLiteral("updateDialogTitle")), QStringLiteral("Está disponível a versão 2.0.0."));
        QCOMPARE(text(QStringLiteral("updateDialogText")),
                 QStringLiteral("A instalação automática não está disponível neste sistema. Instale a nova versão pelo "
                                "pacote do seu sistema."));
        QVERIFY(!harness->shows(QStringLiteral("updateDownload")));
        QVERIFY(harness->shows(QStringLiteral("updateClose")));
        // The badge marks that a newer version exists, so it shows even where that version cannot
        // be installed from here.
        QVERIFY(harness->find(QStringLiteral("rail.updateBadge"))->isVisible());

        harness->click(harness->find(QStringLiteral("updateClose")));
        QTRY_VERIFY(!dialogOpen());
        QCOMPARE(tip(), QStringLiteral("Verificar atualizações"));
        QVERIFY(!harness->shows(QStringLiteral("rail.updateRing")));
        QVERIFY(server->requestsTo(QStringLiteral("/public/update/kova.exe")).isEmpty());
        // Hidden files are listed too, so a partial download under a dotted name would also fail
        // the test.
        QCOMPARE(QDir(downloads->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // While the installer downloads in the background the button shows its progress under
    // "Baixando atualização…" and no badge; once it ends the badge returns.
    void whileDownloadingTheButtonShowsProgressAndNoBadge()
    {
        FakeChatServer::Fault hang;
        hang.hang = true;
        // The fault applies to the installer's path alone; the manifest is still answered and the
        // offer can appear.
        server->injectFault(QStringLiteral("/public/update/kova.exe"), hang);
        loadApp(std::make_shared<CountingLauncher>());
        harness->click(harness->find(QStringLiteral("rail.update")));
        QTRY_VERIFY(harness->shows(QStringLiteral("updateDownload")));
        QVERIFY(harness->find(QStringLiteral("rail.updateBadge"))->isVisible());

        harness->click(harness->find(QStringLiteral("updateDownload")));
        QTRY_VERIFY(harness->shows(QStringLiteral("updateBackground")));
        // One held request means the download has reached the server and stays open, so the
        // progress state checked below cannot end by itself.
        QTRY_COMPARE(server->heldCount(), 1);
        harness->click(harness->find(QStringLiteral("updateBackground")));
        QTRY_VERIFY(!dialogOpen());
        QCOMPARE(tip(), QStringLiteral("Baixando atualização…"));
        QVERIFY(harness->shows(QStringLiteral("rail.updateRing")));
        QVERIFY(!harness->shows(QStringLiteral("rail.updateBadge")));

        // The connection drops; a request sent again is refused: the download fails.
        FakeChatServer::Fault missing;
        missing.status = 404;
        // Replaces the hang before the held connection is dropped. In the other order a request
        // sent again could be held once more and the download would not fail.
        server->injectFault(QStringLiteral("/public/update/kova.exe"), missing);
        server->dropHeld();
        QTRY_COMPARE(tip(), QStringLiteral("Verificar atualizações"));
        QVERIFY(!harness->shows(QStringLiteral("rail.updateRing")));
        // Version 2.0.0 is still not installed, so the badge comes back once the ring is gone,
        // without another check.
        QVERIFY(harness->shows(QStringLiteral("rail.updateBadge")));
    }
};

KOVA_TEST_MAIN(TestUpdateScreens)
#include "tst_update_screens.moc"
