#pragma once

#include <QString>

#include <optional>

/// An incoming message's move of its conversation's row in conversations_cache
/// (ConversationsStore::applyIncomingMessage): the last message, its time and sender, the
/// preview and, for a message the user has not seen, one more unread. A message older
/// than the row's last one changes nothing.
struct ConversationLastMessage {
    qint64 conversationId = 0;
    bool bumpUnread = false;
    std::optional<qint64> lastMsgId;
    std::optional<QString> preview;
    std::optional<QString> sender;
    /// Epoch milliseconds.
    qint64 timeMs = 0;
};
