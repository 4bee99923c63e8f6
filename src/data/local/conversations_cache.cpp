/*
 * Describes conversations_cache to TableDefinition and ties the row and the write object to that
 * description. Reads pass through map() and writes through validateIntegrity(), both called on the
 * single table that instance() builds.
 */
#include "data/local/conversations_cache.h"

namespace {

std::vector<ColumnDefinition> conversationColumns()
{
    using T = SqlType;
    // Each entry gives the SQL column name, then the name used in fields(). The order is part of
    // the contract: map() needs its result columns in this order, and
    // ConversationCacheRow::fields() repeats it. A column whose flag is true is a std::optional in
    // the row, so the flag and the member's type must change together.
    return {
        {"id", "id", T::Integer, false},
        {"type", "type", T::Text, false},
        {"title", "title", T::Text, false},
        {"avatar_url", "avatarUrl", T::Text, true},
        {"cover_url", "coverUrl", T::Text, true},
        {"last_msg_id", "lastMsgId", T::Integer, true},
        {"last_msg_ts", "lastMsgTs", T::Integer, true},
        {"last_msg_sender", "lastMsgSender", T::Text, true},
        {"last_preview", "lastPreview", T::Text, true},
        {"unread_count", "unreadCount", T::Integer, false, "0"},
        {"permissions", "permissions", T::Text, true},
        {"is_pinned", "isPinned", T::Boolean, false, "0", 9},
        {"is_archived", "isArchived", T::Boolean, false, "0", 9},
        {"is_favorite", "isFavorite", T::Boolean, false, "0", 9},
        {"manual_unread", "manualUnread", T::Boolean, false, "0", 9},
        {"is_muted", "isMuted", T::Boolean, false, "0", 10},
        {"updated_at", "updatedAt", T::Integer, false},
    };
}

} // namespace

ConversationsCache::ConversationsCache()
    : TableDefinition(CacheTable::ConversationsCache, "conversations_cache", conversationColumns(), "id")
{
}

const ConversationsCache& ConversationsCache::instance()
{
    // Initialised by the first call, once only even if several threads make it together.
    static const ConversationsCache table;
    return table;
}

ConversationCacheRow ConversationsCache::map(const SqlStatement& statement) const
{
    return row_reflection::read<ConversationCacheRow>(statement);
}

QStringList ConversationsCache::validateIntegrity(const ConversationsCacheCompanion& companion, bool isInserting) const
{
    return validate(row_reflection::writesOf(companion), isInserting);
}

// Defined here because the companion's header only forward-declares TableDefinition, while
// conversations_cache.h itself includes that header.
const TableDefinition& ConversationsCacheCompanion::table() { return ConversationsCache::instance(); }
