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
    static constexpr QStringView queued = u"queued";
    if (name == queued)
        return MessageStatus::queued;
    return messageStatusFromServer(name);
}

MessageStatus messageStatusFromServer(QStringView name)
{
    // The names' lengths are known when compiling: a name of another length is told apart at
    // once (a page of cached messages reads one per row).
    static constexpr QStringView sending = u"sending", failed = u"failed", delivered = u"delivered", read = u"read";
    if (name == sending)
        return MessageStatus::sending;
    if (name == failed)
        return MessageStatus::failed;
    if (name == delivered)
        return MessageStatus::delivered;
    if (name == read)
        return MessageStatus::read;
    return MessageStatus::sent;
}
