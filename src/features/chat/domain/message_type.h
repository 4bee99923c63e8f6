#pragma once

#include <QString>
#include <QStringView>

/// Kind of a message. Stored and sent by its name.
enum class MessageType {
    text,  // plain chat text in the body
    audio, // voice message
    image, // picture, optional caption
    file,  // any other attachment (videos included), optional caption
    html,  // HTML report in the body, optional caption
};

/// The stored name, for example "image".
QString messageTypeName(MessageType type);

/// "MessageType." followed by the name.
QString textForm(MessageType type);

/// Exact names "image", "audio", "file" and "html"; every other text ("video", "Image",
/// the empty text) is text.
MessageType messageTypeFromName(QStringView name);
