#pragma once

#include "features/chat/domain/message.h"

#include <QString>
#include <QStringView>

#include <optional>

/// Keys that name one message's bubble in the chat history.
namespace BubbleKeys {

/// The history's key of the bubble: "msg-id-<id>" for a server id of 1 or more, else
/// "msg-nonce-<client nonce>" when there is a nonce, else "msg-ts-<microseconds since the
/// epoch>". The swipe-to-reply signal carries it.
QString messageKey(const Message& message);

/// The key of the bubble of the message with this server id: "msg-id-<id>".
QString keyOfServerId(qint64 id);

/// The server id (1 or more) a "msg-id-<id>" key names; nothing for any other key.
std::optional<qint64> serverIdOfKey(QStringView key);

/// The key of the bubble's swipe container: "msg-swipe-<id>" for any id (a temporary
/// negative one too), else "msg-swipe-<microseconds since the epoch>-<sender>".
QString swipeKey(const Message& message);

} // namespace BubbleKeys
