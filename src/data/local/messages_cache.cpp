/*
 * Describes messages_cache to TableDefinition and connects its rows and write objects to that
 * description. instance() holds the one table object, map() turns a statement's row into a
 * MessageCacheRow, and validateIntegrity() lists a companion's writes and checks them.
 */
#include "data/local/messages_cache.h"

namespace {

std::vector<ColumnDefinition> messageColumns()
{
    using T = SqlType;
    // The order must match MessageCacheRow::fields(), where msgType, for example, is twelfth as
    // well. A true flag goes with a std::optional member, since a plain one could not show NULL.
    // Defaults are SQL text, so 'sent' carries its own quotes while 0 needs none; nullptr fills
    // the default's place where another value follows it.
    return {
        {"id", "id", T::Integer, false},
        {"conversation_id", "conversationId", T::Integer, false},
        {"sender", "sender", T::Text, false},
        {"receiver", "receiver", T::Text, true},
        {"reply_to_id", "replyToId", T::Integer, true},
        {"reply_missing", "replyMissing", T::Boolean, false, "0", 7},
        {"reply_source_conversation_id", "replySourceConversationId", T::Integer, true, nullptr, 7},
        {"forwarded_from", "forwardedFrom", T::Text, true},
        {"forwarded_from_display_name", "forwardedFromDisplayName", T::Text, true, nullptr, 7},
        {"body", "body", T::Text, true},
        {"caption", "caption", T::Text, true, nullptr, 7},
        {"msg_type", "msgType", T::Text, false},
        {"file_name", "fileName", T::Text, true},
        {"local_path", "localPath", T::Text, true, nullptr, 8},
        {"file_mime", "fileMime", T::Text, true},
        {"file_size", "fileSize", T::Integer, true},
        {"audio_duration", "audioDuration", T::Integer, true},
        {"is_read", "isRead", T::Boolean, false, "0"},
        {"audio_played", "audioPlayed", T::Boolean, false, "0"},
        {"timestamp", "timestamp", T::Integer, false},
        {"client_nonce", "clientNonce", T::Text, true},
        {"integration_payload", "integrationPayload", T::Text, true},
        {"edited_from_id", "editedFromId", T::Integer, true, nullptr, 4},
        {"status", "status", T::Text, false, "'sent'"},
        {"my_reaction", "myReaction", T::Text, true, nullptr, 5},
        {"reactions", "reactionsJson", T::Text, true, nullptr, 5},
        {"is_favorite", "isFavorite", T::Boolean, false, "0", 6},
        {"link_preview", "linkPreview", T::Text, true, nullptr, 11},
    };
}

} // namespace

MessagesCache::MessagesCache()
    : TableDefinition(CacheTable::MessagesCache, "messages_cache", messageColumns(), "id")
{
}

const MessagesCache& MessagesCache::instance()
{
    // Created by the first call and shared from then on; callers get it as const.
    static const MessagesCache table;
    return table;
}

MessageCacheRow MessagesCache::map(const SqlStatement& statement) const
{
    // The statement has to deliver the columns in the order of messageColumns(), because the row's
    // fields are listed in that order.
    return row_reflection::read<MessageCacheRow>(statement);
}

QStringList MessagesCache::validateIntegrity(const MessagesCacheCompanion& companion, bool isInserting) const
{
    return validate(row_reflection::writesOf(companion), isInserting);
}

// Placed here, where MessagesCache is a complete type and can convert to its base TableDefinition.
const TableDefinition& MessagesCacheCompanion::table() { return MessagesCache::instance(); }
