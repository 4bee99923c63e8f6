/*
 * Carries the columns of one write, keeping a column that is not written apart from one written as
 * 0 or false. Members are set by assignment and listed through fields();
 * ConversationsCache::validateIntegrity() turns them into writes and checks these, and table()
 * leads back to the matching table definition.
 */
#pragma once

#include "data/local/row_reflection.h"
#include "data/local/value.h"

#include <QString>

class TableDefinition;

/// A write to conversations_cache: one member per column, each absent unless set.
struct ConversationsCacheCompanion {
    Value<qint64> id;
    Value<QString> type;
    Value<QString> title;
    Value<QString> avatarUrl;
    Value<QString> coverUrl;
    Value<qint64> lastMsgId;
    Value<qint64> lastMsgTs;
    Value<QString> lastMsgSender;
    Value<QString> lastPreview;
    Value<qint64> unreadCount;
    Value<QString> permissions;
    Value<bool> isPinned;
    Value<bool> isArchived;
    Value<bool> isFavorite;
    Value<bool> manualUnread;
    Value<bool> isMuted;
    Value<qint64> updatedAt;

    /// The insert form: the three columns an insert needs, everything else absent.
    static ConversationsCacheCompanion insert(const QString& type, const QString& title, qint64 updatedAt)
    {
        // In conversationColumns(), type, title and updated_at are not nullable and have no
        // default, so they must be given. unread_count and the flags can stay absent because their
        // default is 0. The id stays absent too: a caller that already knows it has to set it on
        // the result.
        ConversationsCacheCompanion c;
        c.type = type;
        c.title = title;
        c.updatedAt = updatedAt;
        return c;
    }

    static const TableDefinition& table();

    static auto fields()
    {
        using C = ConversationsCacheCompanion;
        // Names and order mirror ConversationCacheRow::fields() and conversationColumns(), so a
        // new column needs an entry in all three. A member missing here would not reach
        // validation.
        return std::make_tuple(
            memberField("id", &C::id), memberField("type", &C::type), memberField("title", &C::title),
            memberField("avatarUrl", &C::avatarUrl), memberField("coverUrl", &C::coverUrl),
            memberField("lastMsgId", &C::lastMsgId), memberField("lastMsgTs", &C::lastMsgTs),
            memberField("lastMsgSender", &C::lastMsgSender), memberField("lastPreview", &C::lastPreview),
            memberField("unreadCount", &C::unreadCount), memberField("permissions", &C::permissions),
            memberField("isPinned", &C::isPinned), memberField("isArchived", &C::isArchived),
            memberField("isFavorite", &C::isFavorite), memberField("manualUnread", &C::manualUnread),
            memberField("isMuted", &C::isMuted), memberField("updatedAt", &C::updatedAt));
    }

    friend bool operator==(const ConversationsCacheCompanion& a, const ConversationsCacheCompanion& b)
    {
        return row_reflection::equals(a, b);
    }
    QString toString() const { return row_reflection::toString(*this, "ConversationsCacheCompanion"); }
};
