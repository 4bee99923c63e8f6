#include "data/media/media_file_writer.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

// Removes a file if it is there; a failure to remove is ignored.
void removeMediaFileQuietly(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

// The length the reply announced for its body, when the saved file can be compared with
// it: never for an encoded reply, whose file holds the decoded body.
std::optional<qint64> tamanhoAnunciado(const HttpResponse& response)
{
    const QByteArray encoding = response.headerValues("Content-Encoding").value(0).trimmed().toLower();
    if (encoding == "gzip" || encoding == "deflate" || encoding == "compress" || encoding == "br")
        return std::nullopt;
    bool ok = false;
    const qint64 length = response.headerValues("Content-Length").value(0).trimmed().toLongLong(&ok);
    if (!ok || length < 0)
        return std::nullopt;
    return length;
}

// The offline media are the user's messages: their folders are made (or narrowed to)
// owner-only, like the application's other folders. False when that cannot be done.
bool makeOwnerOnlyMediaFolder(const QString& folder)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkpath(folder))
        return false;
    return QFile::permissions(folder) == ownerOnly || QFile::setPermissions(folder, ownerOnly);
}

// A new empty file beside the target (same folder, so that the rename is atomic), created
// with the folder when that is missing; the media root and the target's folder below it are
// owner-only. Throws when either cannot be made.
QString createPartialFile(const QString& mediaRoot, const QString& target)
{
    const QFileInfo info(target);
    for (const QString& folder : {mediaRoot, info.absolutePath()})
        if (!makeOwnerOnlyMediaFolder(folder))
            throw std::runtime_error("could not create the folder " + folder.toStdString());
    QTemporaryFile partial(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX.part"));
    partial.setAutoRemove(false);
    if (!partial.open())
        throw std::runtime_error("could not create a file in " + info.absolutePath().toStdString() + ": " +
                                 partial.errorString().toStdString());
    return partial.fileName();
}

// What a finished download left in its partial file.
struct PartialCheck {
    qint64 length = -1; // -1: no file
    bool placed = false;
    QString error;
};

// Checks the partial file against the announced length and, when it is whole, renames it
// into place (replacing any file there). Otherwise it is deleted.
PartialCheck settlePartialFile(const QString& partial, const QString& target, std::optional<qint64> announced)
{
    PartialCheck check;
    const QFileInfo info(partial);
    check.length = info.isFile() ? info.size() : -1;
    if (check.length > 0 && (!announced || *announced == check.length)) {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(partial).toStdString()),
                                std::filesystem::path(QFile::encodeName(target).toStdString()), error);
        if (!error) {
            check.placed = true;
            return check;
        }
        check.error = QString::fromStdString(error.message());
    }
    removeMediaFileQuietly(partial);
    return check;
}

} // namespace

QThreadPool* MediaFileWriter::pool()
{
    return QThreadPool::globalInstance();
}

bool MediaFileWriter::isNonEmptyFileNow(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

QFuture<bool> MediaFileWriter::isNonEmptyFile(const QString& path)
{
    return runOnWorker(pool(), [path] { return isNonEmptyFileNow(path); });
}

QFuture<bool> MediaFileWriter::exists(const QString& path)
{
    return runOnWorker(pool(), [path] { return QFileInfo::exists(path); });
}

QFuture<void> MediaFileWriter::discard(const QString& path)
{
    return runOnWorker(pool(), [path] { removeMediaFileQuietly(path); });
}

QFuture<std::optional<QString>> MediaFileWriter::deleteFile(const QString& path)
{
    return runOnWorker(pool(), [path]() -> std::optional<QString> {
        QFile file(path);
        if (!file.exists())
            return std::nullopt;
        if (file.remove())
            return QString();
        return file.errorString();
    });
}

QCoro::Task<bool> MediaFileWriter::baixarValidado(std::shared_ptr<ApiClient> client, QString path, QUrlQuery query,
                                                  QString mediaRoot, QString target, std::shared_ptr<CancelToken> cancel)
{
    const QString url = client->resolve(path, query).toString();
    if (cancel->isCancelled())
        co_return false;
    const auto create = [mediaRoot, target] { return createPartialFile(mediaRoot, target); };
    QFuture<QString> created = runOnWorker(pool(), create);
    const QString partial = co_await created;
    if (cancel->isCancelled()) {
        QFuture<void> removed = discard(partial);
        co_await removed;
        co_return false;
    }

    RequestOptions options;
    options.responseType = RequestOptions::ResponseType::Bytes;
    options.saveTo = partial;
    options.cancelToken = cancel;
    HttpResponse response;
    std::exception_ptr failure;
    try {
        response = co_await client->get(path, query, options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QFuture<void> removed = discard(partial);
        co_await removed;
        if (cancel->isCancelled())
            co_return false;
        std::rethrow_exception(failure);
    }

    if (!response.isSuccess()) {
        QFuture<void> removed = discard(partial);
        co_await removed;
        appLog().w(QStringLiteral("MediaDownloader: HTTP %1 em %2 — descartando o corpo baixado").arg(response.statusCode).arg(url));
        co_return false;
    }
    const std::optional<qint64> announced = tamanhoAnunciado(response);
    const auto settle = [partial, target, announced] { return settlePartialFile(partial, target, announced); };
    QFuture<PartialCheck> settled = runOnWorker(pool(), settle);
    const PartialCheck check = co_await settled;
    if (check.placed && cancel->isCancelled()) {
        QFuture<void> removed = discard(target);
        co_await removed;
        co_return false;
    }
    if (check.placed)
        co_return true;
    if (!check.error.isEmpty())
        throw std::runtime_error("could not move the download into place: " + check.error.toStdString());
    if (check.length > 0 && announced)
        appLog().w(QStringLiteral("MediaDownloader: %1 veio incompleto (%2 de %3 bytes) — descartando")
                    .arg(url)
                    .arg(check.length)
                    .arg(*announced));
    co_return false;
}
