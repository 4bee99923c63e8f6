#pragma once

#include "data/http/api_client.h"
#include "data/media/download_policy.h"
#include "data/media/offline_media_paths.h"
#include "platform/connectivity/connectivity_source.h"
#include "platform/storage/known_folders.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FailedVoiceDownloads;
class MediaDownloadSession;
class MediaFetchQueue;

// Keeps copies of message media in the offline media folder so that images, voice
// messages and attachments can be shown, played and opened without the network.
//
// Every fetch answers the absolute path of a non-empty local file, or nothing: a network,
// HTTP or disk failure is logged and never reaches the caller; only a failure to find the
// application's folders does. One operation runs per item at a time: a second request for
// the same item, while the first runs, waits for the first one's answer, and that covers
// the disk check as well as the download, so a file being fetched is never handed out,
// judged or deleted by another caller.
//
// A download lands under a temporary name beside its target and is renamed into place
// only once it passed its checks (a 2xx status, a non-empty body, the announced length):
// a cut connection or a crash never leaves a partial file that later counts as cached.
//
// Layout below "<application support>/kova_offline_media" (OfflineMediaPaths):
//   <kind>/<file name>      media by kind and name ("/uploads/<kind>/<name>")
//   files/file_<id>[.ext]   attachments ("/api/serve_file.php?id=<id>")
//   voice/aud_<id>.<ext>    voice messages ("/api/serve_audio.php?id=<id>")
//
// A front over single-job parts: OfflineMediaPaths (where each file lives), MediaFetchQueue
// (one fetch per item at a time), MediaFileWriter (the disk work and the checked download,
// off the UI thread), MediaDownloadSession (downloads given up at dispose) and
// FailedVoiceDownloads (failed voice messages, fetched again when the network returns).
class MediaDownloader : public QObject {
    Q_OBJECT
public:
    static inline const QString& kMediaFolder = OfflineMediaPaths::kMediaFolder;
    static inline const QString& kLegacyMediaFolder = OfflineMediaPaths::kLegacyMediaFolder;

    MediaDownloader(std::shared_ptr<ApiClient> client, std::shared_ptr<ConnectivitySource> connectivity,
                    std::shared_ptr<KnownFolders> folders, QObject* parent = nullptr);
    ~MediaDownloader() override;

    /// The policy that decides automatic fetches; none means the default policy.
    void setPolicy(std::optional<DownloadPolicy> policy) { m_policy = std::move(policy); }
    const std::optional<DownloadPolicy>& policy() const { return m_policy; }

    /// Media by kind and file name (kind "chat_images" for images), when the policy allows
    /// fetching that kind now; nothing otherwise, even when the file is on disk. The name
    /// goes into the address as one encoded path segment; on disk a name that is not a
    /// plain file name is made one (MediaFileNames::safeLocalName). "." and ".." give
    /// nothing.
    QCoro::Task<std::optional<QString>> ensureLocal(QString fileName, QString kind);
    /// A file attachment. A cached copy is checked (size, PDF header and end marker) before
    /// it is reused, and fetched again when it fails. The policy is not consulted.
    QCoro::Task<std::optional<QString>> ensureLocalFileById(QString extension, qint64 messageId,
                                                           std::optional<qint64> tamanhoEsperado = std::nullopt);
    /// A voice message, whatever the policy. A failed download is remembered and retried
    /// when the network comes back; a finished download is announced on audioReady.
    QCoro::Task<std::optional<QString>> ensureLocalAudio(QString extension, qint64 messageId);

    /// The cached voice file, when the folders are known, no download of it runs and the
    /// file is there and not empty. Answers at once.
    std::optional<QString> localAudioPathIfExists(qint64 messageId, const QString& extension) const;
    bool isAudioDownloading(qint64 messageId) const { return m_audioDownloading.contains(messageId); }

    /// Delete a cached voice file or attachment so that the next request fetches it again.
    /// True when a file was deleted.
    QCoro::Task<bool> invalidateAudio(qint64 messageId, QString extension);
    QCoro::Task<bool> invalidateFile(qint64 messageId, QString extension);

    /// Retries the failed voice downloads whenever the connection changes to one with a
    /// link. The first call subscribes; later calls do nothing.
    void ativarRetryAoVoltarRede();
    /// Fetches again, one after another, every voice file whose download failed.
    QCoro::Task<void> retentarAudiosFalhos();
    /// Message ids (with their extensions) of failed voice downloads, oldest first.
    QList<QPair<qint64, QString>> failedAudio() const;

    /// Stops listening to connection changes and announcing voice files, and gives up the
    /// downloads running now: their requests are aborted, whatever they wrote is removed,
    /// and they answer nothing. Failed voice downloads are no longer retried, and a fetch
    /// asked for later answers nothing without starting.
    void dispose();

signals:
    /// A voice download finished (not when the file was already on disk).
    void audioReady(qint64 messageId);

private:
    QCoro::Task<std::optional<QString>> fetchMedia(QString remotePath, QString kind, QString localName);
    QCoro::Task<std::optional<QString>> fetchAttachment(QString extension, qint64 id, std::optional<qint64> expectedSize);
    QCoro::Task<std::optional<QString>> fetchAudio(QString extension, qint64 id);
    QCoro::Task<bool> shouldDownload(QString kind);
    QCoro::Task<bool> invalidate(QString folder, QString fileName, qint64 id, QString operation);

    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<ConnectivitySource> m_connectivity;
    std::optional<DownloadPolicy> m_policy;
    OfflineMediaPaths m_paths;
    std::unique_ptr<MediaFetchQueue> m_queue;
    std::unique_ptr<MediaDownloadSession> m_session;
    std::unique_ptr<FailedVoiceDownloads> m_failedAudio;
    QSet<qint64> m_audioDownloading;
};
