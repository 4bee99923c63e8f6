/*
 * Assembles the self-updater from its network parts. The manifest client and the downloader share
 * one network access manager and one base address, both taken when the provider first builds its
 * value.
 */
#include "data/updater/windows_updater_provider.h"

#include "core/version/app_version_provider.h"
#include "data/http/server_base_url.h"
#include "data/updater/network_manifest_fetch.h"

#include <QCoreApplication>

const Provider<WindowsUpdater> windowsUpdaterProvider("windowsUpdaterProvider", [](Ref&) {
    auto network = std::make_shared<QNetworkAccessManager>();
    const QString base = serverBaseUrl().toString();
    auto manifest = std::make_shared<ManifestClient>(base, networkManifestFetch(network), [] { return appVersionText(); });
    auto downloader = std::make_shared<UpdateDownloader>(network, base);
#ifdef Q_OS_WIN
    std::shared_ptr<InstallerLauncher> launcher = std::make_shared<ProcessInstallerLauncher>();
#else
    // The published installer is a Windows program: elsewhere the offer says so and nothing
    // is downloaded.
    std::shared_ptr<InstallerLauncher> launcher;
#endif
    // The empty folder function selects the constructor's private folder, and quitting the whole
    // application serves as closing the window.
    return std::make_shared<WindowsUpdater>(manifest, downloader, launcher, WindowsUpdater::DownloadFolder(),
                                            [] { QCoreApplication::quit(); });
});
