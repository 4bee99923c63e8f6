#pragma once

#include "data/http/api_client.h"
#include "data/http/cancel_token.h"

#include <QFuture>
#include <QString>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QThreadPool;

/// The offline media's disk work, done off the UI thread (which never waits on the disk).
///
/// A download lands in a temporary ".part" file beside its target and is renamed into place
/// only once it passed its checks (a 2xx status, a non-empty body, the announced length):
/// a cut connection or a crash never leaves a partial file that later counts as cached. The
/// media root and the folders below it are made owner-only.
class MediaFileWriter {
public:
    /// The threads the disk work runs on.
    static QThreadPool* pool();

    /// Fetches a remote file into `target` (below `mediaRoot`) through the downloader's client.
    /// True when the target now holds the whole body of a 2xx reply; false (and nothing
    /// written at the target) when the reply was refused, empty or shorter or longer than
    /// announced. Transport failures (a status of 500 or more, a time-out, a lost
    /// connection) and disk failures are thrown.
    ///
    /// Once `cancel` is cancelled nothing more lands: the request is aborted, and a file
    /// the download created or placed meanwhile is removed; the answer is false.
    static QCoro::Task<bool> baixarValidado(std::shared_ptr<ApiClient> client, QString path, QUrlQuery query,
                                            QString mediaRoot, QString target, std::shared_ptr<CancelToken> cancel);

    /// Whether the path is a file that is not empty.
    static QFuture<bool> isNonEmptyFile(const QString& path);
    /// Whether anything is at the path.
    static QFuture<bool> exists(const QString& path);
    /// Removes a file if it is there; a failure to remove is ignored.
    static QFuture<void> discard(const QString& path);
    /// Deletes a file: none when nothing was there, "" when it was deleted, else the reason
    /// it could not be.
    static QFuture<std::optional<QString>> deleteFile(const QString& path);

    /// The same check, answered on the calling thread.
    static bool isNonEmptyFileNow(const QString& path);
};
