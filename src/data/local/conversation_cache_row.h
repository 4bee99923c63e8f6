/*
 * Holds one conversation as read from the cache and publishes its members through fields() as
 * pairs of name and member pointer. Equality, hashing, text and JSON output all go through
 * row_reflection, which works from that list. ConversationsCache::map() builds the row, and the
 * conversation list sorts and shows it.
 */
#pragma once

#include "data/local/row_reflection.h"

#include <QJsonObject>
#include <QString>

#include <optional>

/// One row of conversations_cache, as reads return it.
struct ConversationCacheRow {
    qint64 id = 0;
    QString type;
    QString title;
    std::optional<QString> avatarUrl;
    std::optional<QString> coverUrl;
    std::optional<qint64> lastMsgId;
    // Unset means NULL, which is not the same as 0: the conversation list puts a row with
    // timestamp 0 ahead of one with none.
    std::optional<qint64> lastMsgTs;
    std::optional<QString> lastMsgSender;
    std::optional<QString> lastPreview;
    qint64 unreadCount = 0;
    std::optional<QString> permissions;
    bool isPinned = false;
    bool isArchived = false;
    bool isFavorite = false;
    bool manualUnread = false;
    bool isMuted = false;
    qint64 updatedAt = 0;

    static auto fields()
    {
        using R = ConversationCacheRow;
        // Keeps the order of conversationColumns(), because rows are read with their columns in
        // that order. A member left out here would take no part in comparison, hash or output.
        return std::make_tuple(
            memberField("id", &R::id), memberField("type", &R::type), memberField("title", &R::title),
            memberField("avatarUrl", &R::avatarUrl), memberField("coverUrl", &R::coverUrl),
            memberField("lastMsgId", &R::lastMsgId), memberField("lastMsgTs", &R::lastMsgTs),
            memberField("lastMsgSender", &R::lastMsgSender), memberField("lastPreview", &R::lastPreview),
            memberField("unreadCount", &R::unreadCount), memberField("permissions", &R::permissions),
            memberField("isPinned", &R::isPinned), memberField("isArchived", &R::isArchived),
            memberField("isFavorite", &R::isFavorite), memberField("manualUnread", &R::manualUnread),
            memberField("isMuted", &R::isMuted), memberField("updatedAt", &R::updatedAt));
    }

    friend bool operator==(const ConversationCacheRow& a, const ConversationCacheRow& b) { return row_reflection::equals(a, b); }
    // Works from the same fields() as operator==, so equal rows get equal hashes.
    friend size_t qHash(const ConversationCacheRow& r, size_t seed = 0) { return row_reflection::hash(r, seed); }
    QString toString() const { return row_reflection::toString(*this, "ConversationCacheRow"); }
    QJsonObject toJson() const { return row_reflection::toJson(*this); }
};
