#pragma once

#include "platform/storage/known_folders.h"

#include <QFuture>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

/// Where the offline media live, and the local file of each item:
///   <support>/kova_offline_media/<kind>/<file name>    media by kind and name
///   <support>/kova_offline_media/files/file_<id>[.ext] attachments
///   <support>/kova_offline_media/voice/aud_<id>.<ext>  voice messages
/// The application-support folder is found once; before it is handed out the media an
/// earlier version kept in its own data folder are moved in.
class OfflineMediaPaths {
public:
    static inline const QString kMediaFolder = QStringLiteral("kova_offline_media");
    static inline const QString kLegacyMediaFolder = QStringLiteral("offline_media");
    static inline const QString kVoiceFolder = QStringLiteral("voice");
    static inline const QString kFilesFolder = QStringLiteral("files");

    explicit OfflineMediaPaths(std::shared_ptr<KnownFolders> folders);

    /// The application-support folder. The first call starts finding it; every call, then
    /// and later, gets the same answer (a failure stays a failure for this object). Fails
    /// when the folder is unknown.
    QCoro::Task<QString> support();
    /// The support folder when it was found already.
    const std::optional<QString>& knownSupport() const { return m_found->support; }

    /// "<support>/kova_offline_media".
    static QString mediaRoot(const QString& support);
    /// The file of `name` in the folder `folder` below the media root.
    static QString fileIn(const QString& support, const QString& folder, const QString& name);
    /// The file of a voice message.
    static QString voicePath(const QString& support, qint64 messageId, const QString& extension);
    /// The file of an attachment.
    static QString attachmentPath(const QString& support, qint64 messageId, const QString& extension);

private:
    struct Found {
        std::optional<QString> support;
        std::optional<QFuture<QString>> pending;
    };

    std::shared_ptr<KnownFolders> m_folders;
    // Shared with the search under way, which may end after this object.
    std::shared_ptr<Found> m_found = std::make_shared<Found>();
};
