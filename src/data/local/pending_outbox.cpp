/*
 * Defines the columns of pending_outbox and reads its rows by position, so the column list and
 * PendingOutboxData::fields() must keep the same order.
 */
#include "data/local/pending_outbox.h"

namespace {

std::vector<ColumnDefinition> outboxColumns()
{
    using T = SqlType;
    ColumnDefinition rowId{"row_id", "rowId", T::Integer, false};
    rowId.autoIncrementKey = true;
    // The columns flagged true are those PendingOutboxData holds as optional; a null read into one
    // of the others throws DatabaseException.
    return {
        rowId,
        {"client_nonce", "clientNonce", T::Text, false},
        {"conversation_id", "conversationId", T::Integer, false},
        {"msg_type", "msgType", T::Text, false},
        {"body", "body", T::Text, true},
        {"file_path", "filePath", T::Text, true},
        {"file_mime", "fileMime", T::Text, true},
        {"file_size", "fileSize", T::Integer, true},
        {"audio_duration", "audioDuration", T::Integer, true},
        {"reply_to_id", "replyToId", T::Integer, true},
        {"created_at", "createdAt", T::Integer, false},
        {"attempts", "attempts", T::Integer, false, "0"},
        {"last_error", "lastError", T::Text, true},
    };
}

} // namespace

PendingOutbox::PendingOutbox()
    : TableDefinition(CacheTable::PendingOutbox, "pending_outbox", outboxColumns(), "row_id")
{
}

const PendingOutbox& PendingOutbox::instance()
{
    // Built on the first call, so the creation-order array in schema_migration.cpp can take its
    // address during static initialization.
    static const PendingOutbox table;
    return table;
}

PendingOutboxData PendingOutbox::map(const SqlStatement& statement) const
{
    return row_reflection::read<PendingOutboxData>(statement);
}
