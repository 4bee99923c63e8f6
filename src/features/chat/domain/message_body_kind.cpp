/*
 * Picks the body a message is drawn with and gives that choice its text name. The message type
 * decides alone except for files, which are tested first as a picture, then as a video, and
 * otherwise become a plain file row.
 */
#include "features/chat/domain/message_body_kind.h"

#include "features/chat/domain/attachment_kinds.h"
#include "features/chat/domain/message_media.h"

MessageBodyKind chooseMessageBodyKind(const Message& message)
{
    switch (message.type) {
    case MessageType::html:
        return MessageBodyKind::htmlReport;
    case MessageType::audio:
        return MessageBodyKind::voice;
    case MessageType::image:
        return MessageBodyKind::image;
    case MessageType::file:
        // A matching MIME type is not enough; there must also be something to show, on the server
        // or on disk. An unsent PNG whose local file is gone moves on to the tests below.
        if (MessageMedia::isRenderableImageMime(message.fileMime)
            && (MessageMedia::hasServerId(message) || MessageMedia::localPreviewFile(message)))
            return MessageBodyKind::image;
        if (AttachmentKinds::ehAnexoDeVideo(message.fileName, message.fileMime))
            return MessageBodyKind::video;
        return MessageBodyKind::file;
    case MessageType::text:
        break;
    }
    return MessageBodyKind::text;
}

QString messageBodyKindName(MessageBodyKind kind)
{
    switch (kind) {
    case MessageBodyKind::text: return QStringLiteral("text");
    case MessageBodyKind::image: return QStringLiteral("image");
    case MessageBodyKind::file: return QStringLiteral("file");
    case MessageBodyKind::video: return QStringLiteral("video");
    case MessageBodyKind::htmlReport: return QStringLiteral("html");
    case MessageBodyKind::voice: return QStringLiteral("voice");
    }
    return QStringLiteral("text");
}
