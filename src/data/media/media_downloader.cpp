/*
 * Fetches message media into the local media folder and answers with the path of the local copy.
 * Each ensure method checks its arguments, builds a key and hands a fetch to the shared queue; the
 * fetch looks at the disk first and downloads only when no usable copy is there. Media requested
 * by name must also pass the download policy, while attachments and voice messages requested by id
 * skip it. Voice downloads additionally keep a set of running ids and a list of failures, which
 * the retry methods go through again. Once dispose has run, new fetches answer nothing.
 */
#include "data/media/media_downloader.h"

#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "data/media/failed_voice_downloads.h"
#include "data/media/integridade_arquivo.h"
#include "data/media/media_download_session.h"
#include "data/media/media_fetch_queue.h"
#include "data/media/media_file_names.h"
#include "data/media/media_file_writer.h"

#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <QCoro/QCoroFuture>

#include <exception>
#include <stdexcept>

namespace {

// Names live here: GCC 12 rejects a string literal macro inside a co_await expression.
// Every co_await here also stands alone, as a statement or the value of a declaration, so
// that no temporary of the enclosing expression lives across the suspension.
const QString kServeFilePath = QStringLiteral("/api/serve_file.php");
const QString kServeAudioPath = QStringLiteral("/api/serve_audio.php");
const QString kInvalidateAudio = QStringLiteral("invalidateAudio");
const QString kInvalidateFile = QStringLiteral("invalidateFile");

QString describeDownloadFailure(const std::exception_ptr& error)
{
    return ErrorCause::describeException(error);
}

} // namespace

// The failure list is built from the member m_connectivity, since the parameter has already been
// moved from. This relies on m_connectivity being declared, and so initialised, before
// m_failedAudio.
MediaDownloader::MediaDownloader(std::shared_ptr<ApiClient> client, std::shared_ptr<ConnectivitySource> connectivity,
                                 std::shared_ptr<KnownFolders> folders, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_connectivity(std::move(connectivity))
    , m_paths(std::move(folders))
    , m_queue(std::make_unique<MediaFetchQueue>())
    , m_session(std::make_unique<MediaDownloadSession>())
    , m_failedAudio(std::make_unique<FailedVoiceDownloads>(m_connectivity))
{
}

// Defined here because the unique_ptr members need their complete types to be destroyed. dispose
// runs in the body, while those members still exist.
MediaDownloader::~MediaDownloader()
{
    dispose();
}

// ---------------------------------------------------------------- the decision

QCoro::Task<bool> MediaDownloader::shouldDownload(QString kind)
{
    if (kind == QLatin1String("voice"))
        co_return true;
    const DownloadPolicy policy = m_policy.value_or(DownloadPolicy{});
    // Any kind other than "files" follows the image setting.
    const DownloadMode mode = kind == QLatin1String("files") ? policy.file : policy.image;
    if (mode == DownloadMode::always)
        co_return true;
    if (mode == DownloadMode::never)
        co_return false;
    const std::shared_ptr<ConnectivitySource> connectivity = m_connectivity;
    try {
        const QStringList kinds = co_await connectivity->check();
        // Reached only when the mode is neither always nor never. One suitable kind is enough:
        // mobile together with wifi allows the download, mobile alone does not.
        co_return kinds.contains(QLatin1String("wifi")) || kinds.contains(QLatin1String("ethernet"));
    } catch (const std::exception& e) {
        appLog().d(QStringLiteral("[media] tipo de conexão desconhecido; download automático adiado"), e);
    }
    co_return false;
}

// ---------------------------------------------------------------- fetches

QCoro::Task<std::optional<QString>> MediaDownloader::ensureLocal(QString fileName, QString kind)
{
    // "." and ".." name no file at all (in an address they name the folder above).
    const QString name = fileName.trimmed();
    // The kind becomes a folder on disk, so it has to be a plain name already; the file name may
    // be anything else, because safeLocalName adapts it below.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !MediaFileNames::isPlainFileName(kind))
        co_return std::nullopt;
    // The downloader can be destroyed while the connection check is suspended. The QPointer is
    // then null, and the members used below must not be touched.
    QPointer<MediaDownloader> self(this);
    const bool allowed = co_await shouldDownload(kind);
    if (!self || !allowed)
        co_return std::nullopt;

    // Both go into the address as one path segment each, whatever they hold.
    const QString remotePath = QStringLiteral("/uploads/") + QString::fromLatin1(QUrl::toPercentEncoding(kind)) +
                               QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name));
    // The full address identifies the item: "a b.png" of kind chat_images has a path ending in
    // /uploads/chat_images/a%20b.png, and requests for it share one fetch.
    const QString key = m_client->resolve(remotePath).toString(QUrl::FullyEncoded);
    const QString localName = MediaFileNames::safeLocalName(name);
    // The lambda only starts fetchMedia, which takes its strings by value, so the running download
    // does not depend on the lambda staying alive.
    MediaFetchQueue::Fetch fetch = [this, remotePath, kind, localName] { return fetchMedia(remotePath, kind, localName); };
    co_return co_await m_queue->runOnce(key, std::move(fetch));
}

QCoro::Task<std::optional<QString>> MediaDownloader::fetchMedia(QString remotePath, QString kind, QString localName)
{
    // Tested when the fetch runs rather than when it is requested, so one that gets its turn after
    // the session ended stops here.
    if (m_session->ended())
        co_return std::nullopt;
    // Client and token are copied before the first suspension. Once the support folder is known,
    // this function uses locals and static helpers only, not the downloader's members.
    const std::shared_ptr<ApiClient> client = m_client;
    const std::shared_ptr<CancelToken> cancel = m_session->token();
    // Outside the try block on purpose of the contract: a failed folder lookup reaches the caller,
    // while a failed download is logged and answers nothing.
    const QString support = co_await m_paths.support();
    const QString root = OfflineMediaPaths::mediaRoot(support);
    const QString target = OfflineMediaPaths::fileIn(support, kind, localName);

    QFuture<bool> checked = MediaFileWriter::isNonEmptyFile(target);
    const bool present = co_await checked;
    if (present)
        co_return target;

    try {
        const QUrlQuery noQuery;
        const bool ok = co_await MediaFileWriter::baixarValidado(client, remotePath, noQuery, root, target, cancel);
        co_return ok ? std::optional<QString>(target) : std::nullopt;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        appLog().w(QStringLiteral("MediaDownloader.ensureLocal failed: ") + describeDownloadFailure(error), error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MediaDownloader::ensureLocalFileById(QString extension, qint64 messageId,
                                                                         std::optional<qint64> tamanhoEsperado)
{
    if (messageId < 1)
        co_return std::nullopt;
    // Attachments and voice messages share one queue, so the prefix keeps file:42 apart from
    // audio:42. Extension and expected size are not in the key: a request that joins a running one
    // gets the answer worked out with the first one's values.
    const QString key = QStringLiteral("file:") + QString::number(messageId);
    MediaFetchQueue::Fetch fetch = [this, extension, messageId, tamanhoEsperado] {
        return fetchAttachment(extension, messageId, tamanhoEsperado);
    };
    co_return co_await m_queue->runOnce(key, std::move(fetch));
}

QCoro::Task<std::optional<QString>> MediaDownloader::fetchAttachment(QString extension, qint64 id,
                                                                     std::optional<qint64> expectedSize)
{
    if (m_session->ended())
        co_return std::nullopt;
    const std::shared_ptr<ApiClient> client = m_client;
    const std::shared_ptr<CancelToken> cancel = m_session->token();
    const QString support = co_await m_paths.support();
    const QString root = OfflineMediaPaths::mediaRoot(support);
    const QString target = OfflineMediaPaths::attachmentPath(support, id, extension);
    const bool isPdf = ehExtensaoPdf(extension);

    QFuture<bool> looked = MediaFileWriter::exists(target);
    const bool onDisk = co_await looked;
    if (onDisk) {
        // Unlike images and voice files, which only have to be non-empty, a cached attachment must
        // pass the integrity rules again on each request.
        const std::optional<ProblemaArquivo> problem = co_await avaliarArquivoNoDisco(target, isPdf, expectedSize);
        if (!problem)
            co_return target;
        appLog().w(QStringLiteral("MediaDownloader: anexo %1 em cache recusado (%2) — apagando e rebaixando")
                    .arg(id)
                    .arg(bareName(*problem)));
        QFuture<void> removed = MediaFileWriter::discard(target);
        // Waiting for the removal keeps it from hitting the new copy, which is written to the same
        // target.
        co_await removed;
    }

    try {
        const QUrlQuery query{{QStringLiteral("id"), QString::number(id)}};
        const bool ok = co_await MediaFileWriter::baixarValidado(client, kServeFilePath, query, root, target, cancel);
        if (!ok)
            co_return std::nullopt;
        // A fresh copy is handed out even when the rules refuse it, and the problem is only
        // logged. The next request judges it as a cached copy and fetches it again if it still
        // fails.
        const std::optional<ProblemaArquivo> problem = co_await avaliarArquivoNoDisco(target, isPdf, expectedSize);
        if (problem)
            appLog().w(QStringLiteral("MediaDownloader: anexo %1 baixado mas suspeito (%2) — entregando assim mesmo")
                        .arg(id)
                        .arg(bareName(*problem)));
        co_return target;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        appLog().w(QStringLiteral("MediaDownloader.ensureLocalFileById falhou (id=%1): %2").arg(id).arg(describeDownloadFailure(error)), error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MediaDownloader::ensureLocalAudio(QString extension, qint64 messageId)
{
    if (messageId < 1)
        co_return std::nullopt;
    const QString key = QStringLiteral("audio:") + QString::number(messageId);
    MediaFetchQueue::Fetch fetch = [this, extension, messageId] { return fetchAudio(extension, messageId); };
    co_return co_await m_queue->runOnce(key, std::move(fetch));
}

QCoro::Task<std::optional<QString>> MediaDownloader::fetchAudio(QString extension, qint64 id)
{
    if (m_session->ended())
        co_return std::nullopt;
    // Members are used after the download here, unlike in the other two fetches, so the
    // downloader's existence is tested after the suspensions.
    QPointer<MediaDownloader> self(this);
    const std::shared_ptr<ApiClient> client = m_client;
    const std::shared_ptr<CancelToken> cancel = m_session->token();
    const QString support = co_await m_paths.support();
    const QString root = OfflineMediaPaths::mediaRoot(support);
    const QString target = OfflineMediaPaths::voicePath(support, id, extension);

    QFuture<bool> checked = MediaFileWriter::isNonEmptyFile(target);
    const bool present = co_await checked;
    if (!self)
        co_return std::nullopt;
    // A copy on disk settles an earlier failure, so the id leaves the retry list. audioReady is
    // not emitted, as nothing was downloaded.
    if (present) {
        m_failedAudio->forget(id);
        co_return target;
    }

    // From here until the removal below, localAudioPathIfExists answers nothing for this id,
    // whatever is on disk.
    m_audioDownloading.insert(id);
    bool ok = false;
    std::exception_ptr error;
    try {
        const QUrlQuery query{{QStringLiteral("id"), QString::number(id)}};
        ok = co_await MediaFileWriter::baixarValidado(client, kServeAudioPath, query, root, target, cancel);
    } catch (...) {
        // Kept for later instead of handled here, so that success, refusal and exception all pass
        // the same clean-up and cancellation test first.
        error = std::current_exception();
    }
    // With the downloader gone there is no set or list left to update, but a finished file is
    // still a valid answer.
    if (!self)
        co_return ok ? std::optional<QString>(target) : std::nullopt;
    m_audioDownloading.remove(id);
    // Has to come before the error and ok tests: dispose has emptied the failure list, and
    // remembering a cancelled download would fill it again.
    if (cancel->isCancelled())
        co_return std::nullopt; // given up at dispose: neither a failure to retry nor news
    if (error) {
        appLog().w(QStringLiteral("MediaDownloader.ensureLocalAudio falhou (id=%1): %2").arg(id).arg(describeDownloadFailure(error)), error);
        m_failedAudio->remember(id, extension);
        co_return std::nullopt;
    }
    // A download that is refused without an exception is remembered for retry just like one that
    // threw.
    if (!ok) {
        m_failedAudio->remember(id, extension);
        co_return std::nullopt;
    }
    m_failedAudio->forget(id);
    // Emitted after the set and the list are up to date, so a slot called directly can already get
    // the path from localAudioPathIfExists. Only a local value is used afterwards.
    if (!m_session->ended())
        emit audioReady(id);
    co_return target;
}

std::optional<QString> MediaDownloader::localAudioPathIfExists(qint64 messageId, const QString& extension) const
{
    // Uses the support folder only if it is already known, since this method cannot wait for the
    // lookup.
    const std::optional<QString>& support = m_paths.knownSupport();
    if (!support || messageId <= 0 || m_audioDownloading.contains(messageId))
        return std::nullopt;
    const QString path = OfflineMediaPaths::voicePath(*support, messageId, extension);
    if (!MediaFileWriter::isNonEmptyFileNow(path))
        return std::nullopt;
    return path;
}

// ---------------------------------------------------------------- invalidation

QCoro::Task<bool> MediaDownloader::invalidateAudio(qint64 messageId, QString extension)
{
    // The extension is part of the file name, so it must be the one the voice message was
    // downloaded with.
    const QString name = MediaFileNames::audioFileName(messageId, extension);
    co_return co_await invalidate(OfflineMediaPaths::kVoiceFolder, name, messageId, kInvalidateAudio);
}

QCoro::Task<bool> MediaDownloader::invalidateFile(qint64 messageId, QString extension)
{
    const QString name = MediaFileNames::attachmentFileName(messageId, extension);
    co_return co_await invalidate(OfflineMediaPaths::kFilesFolder, name, messageId, kInvalidateFile);
}

QCoro::Task<bool> MediaDownloader::invalidate(QString folder, QString fileName, qint64 id, QString operation)
{
    if (id <= 0)
        co_return false;
    try {
        // Inside the try block, so here even a failed folder lookup is logged and answers false
        // instead of reaching the caller.
        const QString support = co_await m_paths.support();
        const QString path = OfflineMediaPaths::fileIn(support, folder, fileName);
        // Empty: nothing there; otherwise the reason it could not be deleted.
        QFuture<std::optional<QString>> removed = MediaFileWriter::deleteFile(path);
        const std::optional<QString> outcome = co_await removed;
        // No value means there was no file to delete. A value with empty text means the file was
        // deleted, and any other text is the error.
        if (!outcome)
            co_return false;
        if (outcome->isEmpty())
            co_return true;
        // Thrown only to reach the handler below, which logs it like any other failure and lets
        // the method answer false.
        throw std::runtime_error(outcome->toStdString());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        appLog().w(QStringLiteral("MediaDownloader.%1 falhou (id=%2): %3").arg(operation).arg(id).arg(describeDownloadFailure(error)), error);
    }
    co_return false;
}

// ---------------------------------------------------------------- retries

QList<QPair<qint64, QString>> MediaDownloader::failedAudio() const
{
    return m_failedAudio->list();
}

void MediaDownloader::ativarRetryAoVoltarRede()
{
    // The callback holds a plain this. Its connection belongs to m_failedAudio, which this
    // downloader owns, and dispose disconnects it, so it is not called once the downloader is
    // gone.
    m_failedAudio->retryWhenLinked([this] {
        retentarAudiosFalhos(); // not awaited
    });
}

QCoro::Task<void> MediaDownloader::retentarAudiosFalhos()
{
    if (m_failedAudio->list().isEmpty())
        co_return;
    QPointer<MediaDownloader> self(this);
    // A copy, because each ensureLocalAudio call may change the list while the loop is suspended.
    // A download that fails again keeps its place there for a later round, and failures added
    // meanwhile are not part of this one.
    const QList<QPair<qint64, QString>> failed = m_failedAudio->list();
    for (const auto& [id, extension] : failed) {
        // Tested before each item, since the downloader may have been destroyed during the
        // previous one.
        if (!self)
            co_return;
        // An ordinary download failure does not throw and is already back on the list. What
        // arrives here, such as a failed folder lookup, is logged so that the remaining items
        // still get their turn.
        try {
            co_await self->ensureLocalAudio(extension, id);
        } catch (const std::exception& e) {
            appLog().w(QStringLiteral("MediaDownloader.ensureLocalAudio falhou (id=%1): %2").arg(id).arg(ErrorCause::describeException(e)), e);
        }
    }
}

void MediaDownloader::dispose()
{
    // Disconnected first, so that no connection report can start a retry during the steps below.
    // The destructor runs all this again after an explicit dispose, and the steps allow for that.
    m_failedAudio->stopFollowing();
    // What runs now is given up, and what failed is not fetched again for the session that
    // ended. Nothing starts afterwards: the next session has a downloader of its own.
    m_failedAudio->clear();
    m_session->end();
}
