#include "features/chat/domain/message_type.h"

QString messageTypeName(MessageType type)
{
    switch (type) {
    case MessageType::text: return QStringLiteral("text");
    case MessageType::audio: return QStringLiteral("audio");
    case MessageType::image: return QStringLiteral("image");
    case MessageType::file: return QStringLiteral("file");
    case MessageType::html: return QStringLiteral("html");
    }
    return QStringLiteral("text");
}

QString textForm(MessageType type)
{
    return QStringLiteral("MessageType.") + messageTypeName(type);
}

MessageType messageTypeFromName(QStringView name)
{
    // The names' lengths are known when compiling: a name of another length is told apart at
    // once (a page of cached messages reads one per row).
    static constexpr QStringView image = u"image", audio = u"audio", file = u"file", html = u"html";
    if (name == image)
        return MessageType::image;
    if (name == audio)
        return MessageType::audio;
    if (name == file)
        return MessageType::file;
    if (name == html)
        return MessageType::html;
    return MessageType::text;
}
