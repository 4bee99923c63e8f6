#include "features/chat/domain/message_status.h"

QString messageStatusName(MessageStatus status)
{
    switch (status) {
    case MessageStatus::queued: return QStringLiteral("queued");
    case MessageStatus::sending: return QStringLiteral("sending");
    case MessageStatus::sent: return QStringLiteral("sent");
    case MessageStatus::delivered: return QStringLiteral("delivered");
    case MessageStatus::read: return QStringLiteral("read");
    case MessageStatus::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("sent");
}

QString textForm(MessageStatus status)
{
    return QStringLiteral("MessageStatus.") + messageStatusName(status);
}

MessageStatus messageStatusFromName(QStringView name)
{
    if (name == u"queued")
        return MessageStatus::queued;
    return messageStatusFromServer(name);
}

MessageStatus messageStatusFromServer(QStringView name)
{
    if (name == u"sending")
        return MessageStatus::sending;
    if (name == u"failed")
        return MessageStatus::failed;
    if (name == u"delivered")
        return MessageStatus::delivered;
    if (name == u"read")
        return MessageStatus::read;
    return MessageStatus::sent;
}
