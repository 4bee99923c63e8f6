#include "data/media/media_downloader.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "data/media/integridade_arquivo.h"
#include "data/media/media_file_names.h"
#include "data/storage/migracao_pastas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUrl>
#include <QUrlQuery>

#include <QCoro/QCoroFuture>

#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

namespace {

// Names live here: GCC 12 rejects a string literal macro inside a co_await expression.
// Every co_await here also stands alone, as a statement or the value of a declaration, so
// that no temporary of the enclosing expression lives across the suspension.
const QString kServeFilePath = QStringLiteral("/api/serve_file.php");
const QString kServeAudioPath = QStringLiteral("/api/serve_audio.php");
const QString kVoiceFolder = QStringLiteral("voice");
const QString kFilesFolder = QStringLiteral("files");
const QString kInvalidateAudio = QStringLiteral("invalidateAudio");
const QString kInvalidateFile = QStringLiteral("invalidateFile");

QThreadPool* disk()
{
    return QThreadPool::globalInstance();
}

bool isNonEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// Removes a file if it is there; a failure to remove is ignored.
void removeQuietly(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

// Removes a failed download's file on the disk worker (the thread never waits on the disk).
QFuture<void> removeOnDisk(const QString& path)
{
    return runOnWorker(disk(), [path] { removeQuietly(path); });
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
    removeQuietly(partial);
    return check;
}

// Fetches a remote file into `target` (below `mediaRoot`) through the shared client. True
// when the target now holds the whole body of a 2xx reply; false (and nothing written at the target) when the
// reply was refused, empty or shorter or longer than announced. Transport failures (a
// status of 500 or more, a time-out, a lost connection) and disk failures are thrown.
//
// Once `cancel` is cancelled (the downloader was disposed) nothing more lands: the request
// is aborted, and a file the download created or placed meanwhile is removed; the answer
// is false.
QCoro::Task<bool> baixarValidado(std::shared_ptr<ApiClient> client, QString path, QUrlQuery query, QString mediaRoot,
                                 QString target, std::shared_ptr<CancelToken> cancel)
{
    const QString url = client->resolve(path, query).toString();
    if (cancel->isCancelled())
        co_return false;
    const auto create = [mediaRoot, target] { return createPartialFile(mediaRoot, target); };
    QFuture<QString> created = runOnWorker(disk(), create);
    const QString partial = co_await created;
    if (cancel->isCancelled()) {
        QFuture<void> removed = removeOnDisk(partial);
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
        QFuture<void> removed = removeOnDisk(partial);
        co_await removed;
        if (cancel->isCancelled())
            co_return false;
        std::rethrow_exception(failure);
    }

    if (!response.isSuccess()) {
        QFuture<void> removed = removeOnDisk(partial);
        co_await removed;
        appLog().w(QStringLiteral("MediaDownloader: HTTP %1 em %2 — descartando o corpo baixado").arg(response.statusCode).arg(url));
        co_return false;
    }
    const std::optional<qint64> announced = tamanhoAnunciado(response);
    const auto settle = [partial, target, announced] { return settlePartialFile(partial, target, announced); };
    QFuture<PartialCheck> settled = runOnWorker(disk(), settle);
    const PartialCheck check = co_await settled;
    if (check.placed && cancel->isCancelled()) {
        QFuture<void> removed = removeOnDisk(target);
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

QString describe(const std::exception_ptr& error)
{
    return ErrorCause::describeException(error);
}

} // namespace

// An operation registered under its key while it runs. Whoever asks for the same key
// meanwhile waits for this one's answer (or its error).
class MediaDownloader::InFlight {
public:
    InFlight(MediaDownloader* owner, QString key)
        : m_owner(owner)
        , m_key(std::move(key))
    {
        m_promise.start();
        owner->m_inFlight.insert(m_key, m_promise.future());
    }
    ~InFlight()
    {
        leave();
        if (!m_settled)
            settle(std::nullopt);
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

    void settle(const std::optional<QString>& result)
    {
        leave();
        m_settled = true;
        m_promise.addResult(result);
        m_promise.finish();
    }
    void fail(const std::exception_ptr& error)
    {
        leave();
        m_settled = true;
        m_promise.setException(error);
        m_promise.finish();
    }

private:
    void leave()
    {
        if (m_owner)
            m_owner->m_inFlight.remove(m_key);
        m_owner.clear();
    }

    QPointer<MediaDownloader> m_owner;
    QString m_key;
    QPromise<std::optional<QString>> m_promise;
    bool m_settled = false;
};

MediaDownloader::MediaDownloader(std::shared_ptr<ApiClient> client, std::shared_ptr<ConnectivitySource> connectivity,
                                 std::shared_ptr<KnownFolders> folders, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_connectivity(std::move(connectivity))
    , m_folders(std::move(folders))
{
}

MediaDownloader::~MediaDownloader()
{
    dispose();
}

// ---------------------------------------------------------------- folders

QCoro::Task<QString> MediaDownloader::base()
{
    if (m_baseDir) {
        // A copy: QCoro moves from a non-const lvalue given to co_return.
        const QString known = *m_baseDir;
        co_return known;
    }
    if (!m_baseResolution) {
        // The first caller starts the resolution; every caller, then and later, waits on
        // the same outcome (a failure stays a failure for this instance).
        auto promise = std::make_shared<QPromise<QString>>();
        promise->start();
        m_baseResolution = promise->future();
        const std::shared_ptr<KnownFolders> folders = m_folders;
        QPointer<MediaDownloader> self(this);
        const auto resolve = [](std::shared_ptr<QPromise<QString>> promise, std::shared_ptr<KnownFolders> folders,
                                QPointer<MediaDownloader> self) -> QCoro::Task<void> {
            try {
                const QString support = folders->applicationSupport();
                if (support.isEmpty())
                    throw std::runtime_error("the application-support folder is unknown");
                // Earlier versions kept the media in their own data folder (some platforms only).
                if (const std::optional<QString> legacy = folders->legacyDataFolder()) {
                    const QString target = QDir(support).filePath(kMediaFolder);
                    const QString source = QDir(*legacy).filePath(kLegacyMediaFolder);
                    const QString label = QStringLiteral("mídia offline");
                    co_await migrarPastaDeDados(target, source, label);
                }
                if (self)
                    self->m_baseDir = support;
                promise->addResult(support);
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        };
        resolve(promise, folders, self); // runs on its own; its arguments live in its frame
    }
    QFuture<QString> pending = *m_baseResolution;
    co_return co_await pending;
}

QString MediaDownloader::mediaRoot() const
{
    return m_baseDir ? QDir(*m_baseDir).filePath(kMediaFolder) : QString();
}

// ---------------------------------------------------------------- the decision

QCoro::Task<bool> MediaDownloader::shouldDownload(QString kind)
{
    if (kind == QLatin1String("voice"))
        co_return true;
    const DownloadPolicy policy = m_policy.value_or(DownloadPolicy{});
    const DownloadMode mode = kind == QLatin1String("files") ? policy.file : policy.image;
    if (mode == DownloadMode::always)
        co_return true;
    if (mode == DownloadMode::never)
        co_return false;
    const std::shared_ptr<ConnectivitySource> connectivity = m_connectivity;
    try {
        const QStringList kinds = co_await connectivity->check();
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
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !MediaFileNames::isPlainFileName(kind))
        co_return std::nullopt;
    QPointer<MediaDownloader> self(this);
    const bool allowed = co_await shouldDownload(kind);
    if (!self || !allowed)
        co_return std::nullopt;

    // Both go into the address as one path segment each, whatever they hold.
    const QString remotePath = QStringLiteral("/uploads/") + QString::fromLatin1(QUrl::toPercentEncoding(kind)) +
                               QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name));
    const QString key = m_client->resolve(remotePath).toString(QUrl::FullyEncoded);
    const QString localName = MediaFileNames::safeLocalName(name);
    Operation operation = [this, key, remotePath, kind, localName] {
        return fetchMedia(key, remotePath, kind, localName);
    };
    co_return co_await runOnce(key, std::move(operation));
}

QCoro::Task<std::optional<QString>> MediaDownloader::fetchMedia(QString key, QString remotePath, QString kind, QString localName)
{
    Q_UNUSED(key);
    QPointer<MediaDownloader> self(this);
    const std::shared_ptr<ApiClient> client = m_client;
    const std::shared_ptr<CancelToken> cancel = m_cancel;
    const QString support = co_await base();
    const QString root = QDir(support).filePath(kMediaFolder);
    const QString target = QDir(QDir(root).filePath(kind)).filePath(localName);

    const auto cached = [target] { return isNonEmptyFile(target); };
    QFuture<bool> checked = runOnWorker(disk(), cached);
    const bool present = co_await checked;
    if (present)
        co_return target;

    try {
        const QUrlQuery noQuery;
        const bool ok = co_await baixarValidado(client, remotePath, noQuery, root, target, cancel);
        co_return ok ? std::optional<QString>(target) : std::nullopt;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        appLog().w(QStringLiteral("MediaDownloader.ensureLocal failed: ") + describe(error), error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MediaDownloader::ensureLocalFileById(QString extension, qint64 messageId,
                                                                         std::optional<qint64> tamanhoEsperado)
{
    if (messageId < 1)
        co_return std::nullopt;
    const QString key = QStringLiteral("file:") + QString::number(messageId);
    Operation operation = [this, key, extension, messageId, tamanhoEsperado] {
        return fetchAttachment(key, extension, messageId, tamanhoEsperado);
    };
    co_return co_await runOnce(key, std::move(operation));
}

QCoro::Task<std::optional<QString>> MediaDownloader::fetchAttachment(QString key, QString extension, qint64 id,
                                                                     std::optional<qint64> expectedSize)
{
    Q_UNUSED(key);
    const std::shared_ptr<ApiClient> client = m_client;
    const std::shared_ptr<CancelToken> cancel = m_cancel;
    const QString support = co_await base();
    const QString root = QDir(support).filePath(kMediaFolder);
    const QString target = QDir(QDir(root).filePath(kFilesFolder)).filePath(MediaFileNames::attachmentFileName(id, extension));
    const bool isPdf = ehExtensaoPdf(extension);

    const auto exists = [target] { return QFileInfo::exists(target); };
    QFuture<bool> looked = runOnWorker(disk(), exists);
    const bool onDisk = co_await looked;
    if (onDisk) {
        const std::optional<ProblemaArquivo> problem = co_await avaliarArquivoNoDisco(target, isPdf, expectedSize);
        if (!problem)
            co_return target;
        appLog().w(QStringLiteral("MediaDownloader: anexo %1 em cache recusado (%2) — apagando e rebaixando")
                    .arg(id)
                    .arg(problemaArquivoName(*problem)));
        const auto remove = [target] { removeQuietly(target); };
        QFuture<void> removed = runOnWorker(disk(), remove);
        co_await removed;
    }

    try {
        const QUrlQuery query{{QStringLiteral("id"), QString::number(id)}};
        const bool ok = co_await baixarValidado(client, kServeFilePath, query, root, target, cancel);
        if (!ok)
            co_return std::nullopt;
        const std::optional<ProblemaArquivo> problem = co_await avaliarArquivoNoDisco(target, isPdf, expectedSize);
        if (problem)
            appLog().w(QStringLiteral("MediaDownloader: anexo %1 baixado mas suspeito (%2) — entregando assim mesmo")
                        .arg(id)
                        .arg(problemaArquivoName(*problem)));
        co_return target;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        appLog().w(QStringLiteral("MediaDownloader.ensureLocalFileById falhou (id=%1): %2").arg(id).arg(describe(error)), error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MediaDownloader::ensureLocalAudio(QString extension, qint64 messageId)
{
    if (messageId < 1)
        co_return std::nullopt;
    const QString key = QStringLiteral("audio:") + QString::number(messageId);
    Operation operation = [this, key, extension, messageId] {
        return fetchAudio(key, extension, messageId);
    };
    co_return co_await runOnce(key, std::move(operation));
}

QCoro::Task<std::optional<QString>> MediaDownloader::fetchAudio(QString key, QString extension, qint64 id)
{
    Q_UNUSED(key);
    QPointer<MediaDownloader> self(this);
    const std::shared_ptr<ApiClient> client = m_client;
    const std::shared_ptr<CancelToken> cancel = m_cancel;
    const QString support = co_await base();
    const QString root = QDir(support).filePath(kMediaFolder);
    const QString target = QDir(QDir(root).filePath(kVoiceFolder)).filePath(MediaFileNames::audioFileName(id, extension));

    const auto cached = [target] { return isNonEmptyFile(target); };
    QFuture<bool> checked = runOnWorker(disk(), cached);
    const bool present = co_await checked;
    if (!self)
        co_return std::nullopt;
    if (present) {
        forgetFailedAudio(id);
        co_return target;
    }

    m_audioDownloading.insert(id);
    bool ok = false;
    std::exception_ptr error;
    try {
        const QUrlQuery query{{QStringLiteral("id"), QString::number(id)}};
        ok = co_await baixarValidado(client, kServeAudioPath, query, root, target, cancel);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return ok ? std::optional<QString>(target) : std::nullopt;
    m_audioDownloading.remove(id);
    if (cancel->isCancelled())
        co_return std::nullopt; // given up at dispose: neither a failure to retry nor news
    if (error) {
        appLog().w(QStringLiteral("MediaDownloader.ensureLocalAudio falhou (id=%1): %2").arg(id).arg(describe(error)), error);
        rememberFailedAudio(id, extension);
        co_return std::nullopt;
    }
    if (!ok) {
        rememberFailedAudio(id, extension);
        co_return std::nullopt;
    }
    forgetFailedAudio(id);
    if (!m_closed)
        emit audioReady(id);
    co_return target;
}

std::optional<QString> MediaDownloader::localAudioPathIfExists(qint64 messageId, const QString& extension) const
{
    if (!m_baseDir || messageId <= 0 || m_audioDownloading.contains(messageId))
        return std::nullopt;
    const QString path =
        QDir(QDir(mediaRoot()).filePath(kVoiceFolder)).filePath(MediaFileNames::audioFileName(messageId, extension));
    if (!isNonEmptyFile(path))
        return std::nullopt;
    return path;
}

// ---------------------------------------------------------------- invalidation

QCoro::Task<bool> MediaDownloader::invalidateAudio(qint64 messageId, QString extension)
{
    const QString name = MediaFileNames::audioFileName(messageId, extension);
    co_return co_await invalidate(kVoiceFolder, name, messageId, kInvalidateAudio);
}

QCoro::Task<bool> MediaDownloader::invalidateFile(qint64 messageId, QString extension)
{
    const QString name = MediaFileNames::attachmentFileName(messageId, extension);
    co_return co_await invalidate(kFilesFolder, name, messageId, kInvalidateFile);
}

QCoro::Task<bool> MediaDownloader::invalidate(QString folder, QString fileName, qint64 id, QString operation)
{
    if (id <= 0)
        co_return false;
    try {
        const QString support = co_await base();
        const QString root = QDir(support).filePath(kMediaFolder);
        const QString path = QDir(QDir(root).filePath(folder)).filePath(fileName);
        // Empty: nothing there; otherwise the reason it could not be deleted.
        const auto remove = [path]() -> std::optional<QString> {
            QFile file(path);
            if (!file.exists())
                return std::nullopt;
            if (file.remove())
                return QString();
            return file.errorString();
        };
        QFuture<std::optional<QString>> removed = runOnWorker(disk(), remove);
        const std::optional<QString> outcome = co_await removed;
        if (!outcome)
            co_return false;
        if (outcome->isEmpty())
            co_return true;
        throw std::runtime_error(outcome->toStdString());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        appLog().w(QStringLiteral("MediaDownloader.%1 falhou (id=%2): %3").arg(operation).arg(id).arg(describe(error)), error);
    }
    co_return false;
}

// ---------------------------------------------------------------- retries

void MediaDownloader::rememberFailedAudio(qint64 id, const QString& extension)
{
    for (auto& entry : m_failedAudio)
        if (entry.first == id) {
            entry.second = extension;
            return;
        }
    m_failedAudio.append({id, extension});
}

void MediaDownloader::forgetFailedAudio(qint64 id)
{
    m_failedAudio.removeIf([id](const auto& entry) { return entry.first == id; });
}

void MediaDownloader::ativarRetryAoVoltarRede()
{
    if (m_subscribed)
        return;
    m_subscribed = true;
    try {
        m_connectivity->listen();
    } catch (const std::exception& e) {
        appLog().w(QStringLiteral("[media] sem avisos de conectividade; áudios falhos só voltam quando pedidos"), e);
        return;
    }
    m_networkSubscription = connect(m_connectivity.get(), &ConnectivitySource::changed, this, [this](const QStringList& kinds) {
        if (m_lastKinds && *m_lastKinds == kinds)
            return;
        m_lastKinds = kinds;
        if (ConnectivitySource::hasLink(kinds))
            retentarAudiosFalhos(); // not awaited
    });
}

QCoro::Task<void> MediaDownloader::retentarAudiosFalhos()
{
    if (m_failedAudio.isEmpty())
        co_return;
    QPointer<MediaDownloader> self(this);
    const QList<QPair<qint64, QString>> failed = m_failedAudio;
    for (const auto& [id, extension] : failed) {
        if (!self)
            co_return;
        try {
            co_await self->ensureLocalAudio(extension, id);
        } catch (const std::exception& e) {
            appLog().w(QStringLiteral("MediaDownloader.ensureLocalAudio falhou (id=%1): %2").arg(id).arg(ErrorCause::describeException(e)), e);
        }
    }
}

void MediaDownloader::dispose()
{
    if (m_networkSubscription)
        disconnect(m_networkSubscription);
    m_networkSubscription = {};
    m_closed = true;
    // What runs now is given up, and what failed is not fetched again for the session that
    // ended. A download asked for later runs under a new token.
    m_failedAudio.clear();
    m_cancel->cancel();
    m_cancel = std::make_shared<CancelToken>();
}

// ---------------------------------------------------------------- in flight

QCoro::Task<std::optional<QString>> MediaDownloader::runOnce(QString key, Operation operation)
{
    if (const auto running = m_inFlight.constFind(key); running != m_inFlight.cend()) {
        Pending joined = running.value();
        co_return co_await joined;
    }
    // Registered before the first wait: from here on, callers for this key join.
    InFlight entry(this, key);
    std::optional<QString> result;
    std::exception_ptr error;
    try {
        QCoro::Task<std::optional<QString>> running = operation();
        result = co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        entry.fail(error);
        std::rethrow_exception(error);
    }
    entry.settle(result);
    co_return result;
}
