#pragma once

#include "features/conversations/domain/conversation.h"
#include "screens/conversations/conversation_list_rules.h"

#include <QDateTime>
#include <QString>

/// What one row of the conversation list draws, worked out once per published list: the
/// conversation, the name (its nickname or title), the cleaned preview and the unread badge.
/// The time text is not kept here: it depends on the day the row is looked at.
struct ConversationTileRow {
    Conversation conversation;
    QString name;
    QString avatarName;
    QString preview;
    conversation_list::UnreadBadge badge;

    /// Everything drawn compares, the five flags included.
    friend bool operator==(const ConversationTileRow& a, const ConversationTileRow& b)
    {
        const Conversation& x = a.conversation;
        const Conversation& y = b.conversation;
        return x == y && x.isPinned == y.isPinned && x.isArchived == y.isArchived && x.isFavorite == y.isFavorite
            && x.manualUnread == y.manualUnread && x.isMuted == y.isMuted && a.name == b.name
            && a.avatarName == b.avatarName && a.preview == b.preview && a.badge.kind == b.badge.kind
            && a.badge.text == b.badge.text;
    }
};
