#pragma once

#include "data/http/cancel_token.h"
#include "data/updater/installer_launcher.h"
#include "data/updater/manifest_client.h"
#include "data/updater/update_downloader.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

/// The one entry to the self-updater: the version check against the manifest the chat
/// server publishes, the download of the installer and its start.
class WindowsUpdater {
public:
    /// Where installers are downloaded to: a folder only this user may read (made on use).
    using DownloadFolder = std::function<QString()>;
    /// Closes the program's window once the installer runs.
    using CloseWindow = std::function<void()>;

    explicit WindowsUpdater(std::shared_ptr<ManifestClient> manifest, std::shared_ptr<UpdateDownloader> downloader = nullptr,
                            std::shared_ptr<InstallerLauncher> launcher = nullptr, DownloadFolder folder = {},
                            CloseWindow closeWindow = {});
    virtual ~WindowsUpdater() = default;

    /// Fetches the manifest and tells whether its version is newer than the running one.
    virtual QCoro::Task<UpdatePeek> peek();
    /// Downloads and checks the manifest's installer; answers its path. Without a launcher
    /// it fails before any request.
    virtual QCoro::Task<QString> download(UpdateManifest manifest, std::shared_ptr<CancelToken> cancel,
                                          UpdateDownloader::Progress progress);
    /// Checks the file against the manifest's digest once more, starts it with "/SILENT"
    /// "/NORESTART", waits 800 ms and closes the window. Fails when the file changed or
    /// cannot be started, or when this system has no installer launcher (the window then
    /// stays).
    virtual QCoro::Task<> install(QString path, UpdateManifest manifest);

    /// Whether this system can start a downloaded installer. Without a launcher nothing is
    /// downloaded: `download` and `install` fail with installUnavailableText().
    bool canInstall() const { return m_launcher != nullptr; }
    /// What the user reads where the program cannot install itself.
    static QString installUnavailableText();

    /// "kova-update-<version>.exe", every run of characters other than letters, digits,
    /// "_", "." and "-" in the version replaced by one "_".
    static QString installerFileName(const QString& version);
    /// The private folder under the application's local data ("updates", mode 0700).
    static QString privateDownloadFolder();

private:
    std::shared_ptr<ManifestClient> m_manifest;
    std::shared_ptr<UpdateDownloader> m_downloader;
    std::shared_ptr<InstallerLauncher> m_launcher;
    DownloadFolder m_folder;
    CloseWindow m_closeWindow;
};
