#pragma once

#include "features/chat/domain/message.h"

#include <QString>
#include <QUrl>

#include <optional>

/// Where a message's media lives on the server and which of its texts are shown as
/// captions. Every address is built on the server's base address; the media endpoints
/// answer with the file's bytes and need the session cookie (AuthImage, MediaDownloader).
///
/// A message "has a server id" when its id is present and above 0. Without one (a row of
/// this device not yet confirmed), the address comes from its file name, and only an https
/// address or one on the server's own base is ever used: a file name pointing anywhere else
/// gives no address at all.
class MessageMedia {
public:
    /// The folders (and endpoints) of the uploads a message may carry.
    enum class UploadKind { chatImages, voice, files };

    /// "chat_images", "voice" or "files".
    static QString uploadKindName(UploadKind kind);

    /// The base address as text, without one trailing "/".
    static QString base(const QUrl& serverBase);

    static bool hasServerId(const Message& message) { return message.id.has_value() && *message.id > 0; }

    /// The address of the message's upload of that kind: the kind's endpoint by id when the
    /// message has a server id; otherwise from its file name (an absolute address as it is,
    /// "uploads/..." on the base, any other name in the kind's upload folder). None without
    /// a usable name or when the address would leave https and the server.
    static std::optional<QString> absoluteUploadUrl(const Message& message, UploadKind kind, const QUrl& serverBase);

    /// The picture of an image message; none for every other type.
    static std::optional<QString> imageUrlForMessage(const Message& message, const QUrl& serverBase);
    /// The inline picture of an image file that the server holds ("&inline=1"); none otherwise.
    static std::optional<QString> inlineImageFileUrl(const Message& message, const QUrl& serverBase);
    /// The thumbnail of a video file that the server holds; none otherwise.
    static std::optional<QString> videoThumbUrlForMessage(const Message& message, const QUrl& serverBase);
    /// The text without its trailing group marker ("|gid:<digits>", white space around).
    static QString withoutGroupMarker(const QString& text);
    /// The caption shown under an image message: its caption, else its body when that is
    /// not only a picture's file name; markers removed, trimmed; none when nothing is left.
    static std::optional<QString> imageCaptionForMessage(const Message& message);
    /// The caption of a file message: its caption without the marker, trimmed; none when
    /// the message has none (an empty text when only the marker was there).
    static std::optional<QString> fileCaptionForMessage(const Message& message);
    /// Whether a text is only a picture's file name (a camera name or a long hex name).
    static bool looksLikeFileName(const QString& text);
    /// Whether a file of this MIME type is drawn as a picture (jpeg, png, gif, webp, bmp, avif).
    static bool isRenderableImageMime(const std::optional<QString>& mime);
    /// The local picture of an own message that the server has not confirmed yet, when the
    /// file is there.
    static std::optional<QString> localPreviewFile(const Message& message);
    /// "500 B", "1.5 KB", "1.0 MB"; the empty text for no size or one below 1.
    static QString fileSizeLabel(std::optional<qint64> size);
};
