/*
 * Deletes the offline media folder on a pool thread and answers whether its path is free
 * afterwards.
 */
#include "data/media/offline_media_folder.h"

#include "core/async/run_on_worker.h"
#include "data/media/media_downloader.h"
#include "platform/storage/known_folders.h"

#include <QDir>
#include <QFileInfo>

#include <QCoro/QCoroFuture>

#include <stdexcept>

QCoro::Task<bool> OfflineMediaFolder::remove(std::shared_ptr<KnownFolders> folders)
{
    const QString support = folders->applicationSupport();
    if (support.isEmpty())
        throw std::runtime_error("the application-support folder is unknown");
    const QString root = QDir(support).filePath(MediaDownloader::kMediaFolder);
    const auto removeAll = [root] {
        QDir folder(root);
        // The path is looked up again after a successful removal, so a folder recreated in the
        // meantime gives false instead of a wrong true.
        return !folder.exists() || (folder.removeRecursively() && !QFileInfo::exists(root));
    };
    QFuture<bool> removing = runOnWorker(QThreadPool::globalInstance(), removeAll);
    const bool removed = co_await removing;
    co_return removed;
}
