/*
 * Runs an update in three steps the caller drives: peek reads the manifest, download fetches the
 * installer it names, and install checks that file again, launches it and closes the window. The
 * path answered by download is the one to hand to install, with the same manifest. The parts given
 * to the constructor do the actual work, and the coroutines copy those they need into locals
 * before they first suspend.
 */
#include "data/updater/windows_updater.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"
#include "data/updater/update_plain_error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

// An empty folder function is replaced by privateDownloadFolder, so download can call m_folder
// without testing it.
WindowsUpdater::WindowsUpdater(std::shared_ptr<ManifestClient> manifest, std::shared_ptr<UpdateDownloader> downloader,
                               std::shared_ptr<InstallerLauncher> launcher, DownloadFolder folder, CloseWindow closeWindow)
    : m_manifest(std::move(manifest))
    , m_downloader(std::move(downloader))
    , m_launcher(std::move(launcher))
    , m_folder(folder ? std::move(folder) : DownloadFolder(&WindowsUpdater::privateDownloadFolder))
    , m_closeWindow(std::move(closeWindow))
{
}

QCoro::Task<UpdatePeek> WindowsUpdater::peek()
{
    // The local copy keeps the client alive while the request runs, even if this updater is
    // destroyed meanwhile.
    auto manifest = m_manifest;
    co_return co_await manifest->peek();
}

QString WindowsUpdater::installerFileName(const QString& version)
{
    // Path separators fall outside the allowed set, so the name stays inside the folder: "2.0/../x
    // y" gives "kova-update-2.0_.._x_y.exe".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.\\-]+"));
    QString name = version;
    name.replace(unsafe, QStringLiteral("_"));
    return QStringLiteral("kova-update-") + name + QStringLiteral(".exe");
}

QString WindowsUpdater::privateDownloadFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString folder = QDir(base).filePath(QStringLiteral("updates"));
    QDir().mkpath(folder);
    // Set on every call, so a folder that already existed is narrowed too. A directory needs the
    // execute right to be entered.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QCoro::Task<QString> WindowsUpdater::download(UpdateManifest manifest, std::shared_ptr<CancelToken> cancel,
                                              UpdateDownloader::Progress progress)
{
    const std::shared_ptr<UpdateDownloader> downloader = m_downloader;
    // Nothing is fetched that could not be started afterwards.
    if (!canInstall())
        throw UpdatePlainError(installUnavailableText());
    if (!downloader)
        throw UpdatePlainError(QStringLiteral("não foi possível baixar o instalador: sem transferência configurada"));
    const QString folder = m_folder();
    if (folder.isEmpty() || !QDir(folder).exists())
        throw UpdatePlainError(QStringLiteral("não foi possível baixar o instalador: pasta de transferência indisponível"));
    const QString target = QDir(folder).filePath(installerFileName(manifest.version));
    QCoro::Task<QString> downloading = downloader->download(manifest, cancel, progress, target);
    co_return co_await std::move(downloading);
}

QString WindowsUpdater::installUnavailableText()
{
    return QStringLiteral("A instalação automática não está disponível neste sistema. Instale a nova versão "
                          "pelo pacote do seu sistema.");
}

QCoro::Task<> WindowsUpdater::install(QString path, UpdateManifest manifest)
{
    // Copied before the first suspension: nothing after the co_await below touches this object.
    const std::shared_ptr<InstallerLauncher> launcher = m_launcher;
    const CloseWindow closeWindow = m_closeWindow;
    appLog().i(QStringLiteral("windows-updater: iniciando instalador ") + path);
    if (!launcher)
        throw UpdatePlainError(installUnavailableText());
    // The file may have been replaced since it was checked: only what matches runs. The
    // digest is taken on a worker; the window goes on drawing meanwhile.
    QFuture<QString> hashing = runOnWorker(QThreadPool::globalInstance(), [path] { return UpdateDownloader::sha256Of(path); });
    const QString actual = co_await hashing;
    // A manifest without a digest never launches anything. An unreadable file gives an empty
    // digest, which cannot equal a 64-digit one.
    if (!manifest.sha256 || actual != manifest.sha256->toLower())
        throw UpdatePlainError(QStringLiteral(
            "A integridade do arquivo baixado não confere. Tente novamente mais tarde ou contacte o suporte."));
    // If launch throws, the pause and the close are skipped and the window stays.
    launcher->launch(path, {QStringLiteral("/SILENT"), QStringLiteral("/NORESTART")});
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(800);
    // Waiting here returns to the event loop, so the window keeps responding during the pause.
    co_await pause;
    if (closeWindow)
        closeWindow();
}
