/*
 * Finds the application-support folder once, moves legacy media below it, and builds the local
 * paths of media items. Calls to support() share one future kept in Found, while the path
 * functions are static and only join strings to the folder they are given.
 */
#include "data/media/offline_media_paths.h"

#include "data/media/media_file_names.h"
#include "data/storage/migracao_pastas.h"

#include <QDir>
#include <QPromise>

#include <QCoro/QCoroFuture>

#include <stdexcept>

OfflineMediaPaths::OfflineMediaPaths(std::shared_ptr<KnownFolders> folders)
    : m_folders(std::move(folders))
{
}

QCoro::Task<QString> OfflineMediaPaths::support()
{
    if (m_found->support) {
        // A copy: QCoro moves from a non-const lvalue given to co_return.
        const QString known = *m_found->support;
        co_return known;
    }
    if (!m_found->pending) {
        // The first caller starts the search; every caller, then and later, waits on the
        // same outcome.
        auto promise = std::make_shared<QPromise<QString>>();
        promise->start();
        // Stored before find is called: a QCoro task runs at once up to its first wait, and a call
        // arriving during the move must join this future. It is never reset, so a failure is
        // repeated to later callers.
        m_found->pending = promise->future();
        const auto find = [](std::shared_ptr<QPromise<QString>> promise, std::shared_ptr<KnownFolders> folders,
                             std::shared_ptr<Found> found) -> QCoro::Task<void> {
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
                // Set only after the move has ended, so knownSupport() stays empty while legacy
                // media are still being moved.
                found->support = support;
                promise->addResult(support);
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        };
        find(promise, m_folders, m_found); // runs on its own; its arguments live in its frame
    }
    // Waits on a local copy, so nothing of this object is touched after the wait.
    QFuture<QString> pending = *m_found->pending;
    co_return co_await pending;
}

QString OfflineMediaPaths::mediaRoot(const QString& support)
{
    return QDir(support).filePath(kMediaFolder);
}

QString OfflineMediaPaths::fileIn(const QString& support, const QString& folder, const QString& name)
{
    // QDir::filePath returns an absolute argument unchanged, so folder and name must be relative
    // for the result to stay below the media root.
    return QDir(QDir(mediaRoot(support)).filePath(folder)).filePath(name);
}

QString OfflineMediaPaths::voicePath(const QString& support, qint64 messageId, const QString& extension)
{
    // With support "/s", id 7 and an empty extension this gives
    // "/s/kova_offline_media/voice/aud_7.webm".
    return fileIn(support, kVoiceFolder, MediaFileNames::audioFileName(messageId, extension));
}

QString OfflineMediaPaths::attachmentPath(const QString& support, qint64 messageId, const QString& extension)
{
    return fileIn(support, kFilesFolder, MediaFileNames::attachmentFileName(messageId, extension));
}
