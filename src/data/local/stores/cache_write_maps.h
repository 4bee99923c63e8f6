#pragma once

#include "data/local/stores/contact_write.h"
#include "data/local/stores/conversation_write.h"
#include "data/local/stores/message_write.h"

#include <QList>
#include <QVariantMap>

/// Reads the write records of the cache from server-shaped maps (text keys named as the
/// server names them, JSON-like values). Integer and text keys are strict: a value of
/// another kind throws InvalidDataException, so nothing is written.
namespace CacheWriteMaps {

/// The body under "message", the reactions under "reactions", the time under "timestamp"
/// (a whole number as MessageWrite::millisOfServerTime reads it, or an ISO-8601 text;
/// another value, or a text that does not parse, stands for the time of the write).
/// "id", "conversation_id", "sender", "is_read", "client_nonce", "integration_payload",
/// "edited_from_id", "my_reaction" and "reactions" are always written (a missing key
/// stores null or the default); every other key is written only when the map has it.
MessageWrite message(const QVariantMap& map);

/// Every column from the map: a missing key resets its column. Flags read as
/// CacheValueReader::readDbBool, "last_msg_ts" as CacheValueReader::parseTsMillis.
ConversationWrite conversation(const QVariantMap& map);

/// Every column from the map: a missing key resets its column.
ContactWrite contact(const QVariantMap& map);
/// Every map read before any is used: one bad value fails the whole list.
QList<ContactWrite> contacts(const QList<QVariantMap>& maps);

} // namespace CacheWriteMaps
