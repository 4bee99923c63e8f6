#pragma once

#include "features/chat/domain/message.h"

#include <QString>

/// The body a message is drawn with inside its bubble.
enum class MessageBodyKind {
    text,       // chat text with markup, code blocks and links (every type read as text)
    image,      // a picture: an image message, an image file, or an own picture not yet sent
    file,       // a file row with its size and actions (PDF, HTML and any other file)
    video,      // a video file: the poster above the file row
    htmlReport, // an HTML report message: its title and "Expandir"
    voice,      // a voice message
};

/// The one choice of a message's body, from its type, MIME type, name and local file:
/// - html: the report entry; audio: the voice body; image: the picture;
/// - file: a renderable picture when the server holds it or the own file is still here, a
///   video when its name says so, any other file as a file row;
/// - everything else: text.
MessageBodyKind chooseMessageBodyKind(const Message& message);

/// "text", "image", "file", "video", "html" or "voice": the keys of the QML body table.
QString messageBodyKindName(MessageBodyKind kind);
