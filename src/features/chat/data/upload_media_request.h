#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// What MessagesApi::uploadMedia sends: a local file and the fields of the message it becomes.
struct UploadMediaRequest {
    QString filePath;
    /// "image", "audio", "file" or "video".
    QString kind;
    QString fileName;
    QString mime;
    QString clientNonce;
    qint64 conversationId = 0;
    /// A peer's user name: a direct message addressed by name instead of by conversation.
    std::optional<QString> receiver;
    std::optional<QString> caption;
    /// Seconds; sent for kind "audio" only.
    std::optional<qint64> audioDuration;
    std::optional<qint64> replyToId;
    /// The message's own time, given when an existing local row is sent again.
    std::optional<QDateTime> clientTs;
};
