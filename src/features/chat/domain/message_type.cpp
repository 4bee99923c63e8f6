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
    if (name == u"image")
        return MessageType::image;
    if (name == u"audio")
        return MessageType::audio;
    if (name == u"file")
        return MessageType::file;
    if (name == u"html")
        return MessageType::html;
    return MessageType::text;
}
