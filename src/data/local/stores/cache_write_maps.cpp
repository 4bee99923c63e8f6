/*
 * Turns maps keyed by the server's field names into the write records that the stores take;
 * nothing here touches the database. A message keeps a missing key apart from a key that holds
 * null, because its row may be updated in part. Conversations and contacts make no such
 * difference, since their rows are written whole, so a gap in the map becomes null or a default.
 * The strict readers throw in the middle of a record, and the half-filled local record is then
 * dropped.
 */
#include "data/local/stores/cache_write_maps.h"

#include "data/local/cache_value_reader.h"
#include "data/local/invalid_data_exception.h"

MessageWrite CacheWriteMaps::message(const QVariantMap& m)
{
    using R = CacheValueReader;
    MessageWrite w;
    // The id has no fallback: an empty one asks for a new row, while a 0 would name row 0.
    w.id = R::readInt(m, QStringLiteral("id"));
    w.conversationId = R::readInt(m, QStringLiteral("conversation_id")).value_or(0);
    w.sender = R::readText(m, QStringLiteral("sender")).value_or(QString());

    // The key is looked up before its value, so the member stays absent when the key is missing.
    // With {"caption": null} the stored caption becomes null; with {} it is kept.
    const auto textWhenPresent = [&](const QString& key, Value<QString>& member) {
        if (m.contains(key))
            member = Value<QString>::fromOptional(R::readText(m, key));
    };
    const auto intWhenPresent = [&](const QString& key, Value<qint64>& member) {
        if (m.contains(key))
            member = Value<qint64>::fromOptional(R::readInt(m, key));
    };
    // These members have no null state: a key that is there gives true or false to write, and an
    // empty optional keeps the stored flag.
    const auto boolWhenPresent = [&](const QString& key, std::optional<bool>& member) {
        const auto it = m.constFind(key);
        if (it != m.constEnd())
            member = R::messageBool(*it);
    };

    textWhenPresent(QStringLiteral("receiver"), w.receiver);
    textWhenPresent(QStringLiteral("local_path"), w.localPath);
    intWhenPresent(QStringLiteral("reply_to_id"), w.replyToId);
    boolWhenPresent(QStringLiteral("reply_missing"), w.replyMissing);
    intWhenPresent(QStringLiteral("reply_source_conversation_id"), w.replySourceConversationId);
    textWhenPresent(QStringLiteral("forwarded_from"), w.forwardedFrom);
    textWhenPresent(QStringLiteral("forwarded_from_display_name"), w.forwardedFromDisplayName);
    textWhenPresent(QStringLiteral("caption"), w.caption);
    textWhenPresent(QStringLiteral("message"), w.body);
    textWhenPresent(QStringLiteral("file_name"), w.fileName);
    textWhenPresent(QStringLiteral("file_mime"), w.fileMime);
    intWhenPresent(QStringLiteral("file_size"), w.fileSize);
    intWhenPresent(QStringLiteral("audio_duration"), w.audioDuration);
    // Read without a presence test, so a map without "is_read" still writes the flag over the
    // stored one.
    w.isRead = R::messageBool(m.value(QStringLiteral("is_read")));
    boolWhenPresent(QStringLiteral("audio_played"), w.audioPlayed);
    // A plain optional cannot tell a missing key from a null, so both clear the stored value. The
    // same holds for the other members assigned straight from readText or readInt below.
    w.clientNonce = R::readText(m, QStringLiteral("client_nonce"));
    w.integrationPayload = R::readText(m, QStringLiteral("integration_payload"));
    textWhenPresent(QStringLiteral("link_preview"), w.linkPreview);
    w.editedFromId = R::readInt(m, QStringLiteral("edited_from_id"));
    if (m.contains(QStringLiteral("status")))
        w.status = Value<QString>::fromOptional(R::readText(m, QStringLiteral("status")));
    w.myReaction = R::readText(m, QStringLiteral("my_reaction"));
    w.reactionsJson = R::readText(m, QStringLiteral("reactions"));
    boolWhenPresent(QStringLiteral("is_favorite"), w.isFavorite);

    if (m.contains(QStringLiteral("msg_type")))
        w.msgType = Value<QString>::fromOptional(R::readText(m, QStringLiteral("msg_type")));
    // A missing key leaves the time absent, which lets a stored row keep its own. A whole number
    // goes through the seconds test, so 1700000000 becomes 1700000000000, and anything else is
    // tried as ISO text.
    const auto timestampIt = m.constFind(QStringLiteral("timestamp"));
    if (timestampIt != m.constEnd()) {
        const QVariant& v = *timestampIt;
        if (R::isInteger(v)) {
            // The dereference relies on isInteger having just accepted this same value.
            w.timestamp = MessageWrite::millisOfServerTime(*R::readInt(m, QStringLiteral("timestamp")));
        } else {
            // toString() would also make text out of other kinds of value, so only a value that
            // already is a QString hands its text to the parser. When parsing gives nothing, the
            // member is null rather than absent, and the stored time is not kept.
            const QString text = v.metaType().id() == QMetaType::QString ? v.toString() : QString();
            w.timestamp = Value<qint64>::fromOptional(R::parseIsoMillis(text));
        }
    }
    return w;
}

// Needs the full map, because the record cannot say "keep what is stored". A map with only "id"
// and "title" sets the unread count to 0, the type to "dm" and clears the preview.
ConversationWrite CacheWriteMaps::conversation(const QVariantMap& m)
{
    using R = CacheValueReader;
    ConversationWrite w;
    w.id = R::readInt(m, QStringLiteral("id")).value_or(0);
    w.type = R::readText(m, QStringLiteral("type")).value_or(QStringLiteral("dm"));
    w.title = R::readText(m, QStringLiteral("title")).value_or(QString());
    w.avatarUrl = R::readText(m, QStringLiteral("avatar"));
    w.coverUrl = R::readText(m, QStringLiteral("cover"));
    w.lastMsgId = R::readInt(m, QStringLiteral("last_msg_id"));
    w.lastMsgTs = R::parseTsMillis(m.value(QStringLiteral("last_msg_ts")));
    w.lastMsgSender = R::readText(m, QStringLiteral("last_msg_sender"));
    w.lastPreview = R::readText(m, QStringLiteral("last_preview"));
    w.unreadCount = R::readInt(m, QStringLiteral("unread_count")).value_or(0);
    w.permissions = R::readText(m, QStringLiteral("permissions"));
    // The flags are plain bools, so each one is written whether or not the map names it.
    w.isPinned = R::readDbBool(m.value(QStringLiteral("is_pinned")));
    w.isArchived = R::readDbBool(m.value(QStringLiteral("is_archived")));
    w.isFavorite = R::readDbBool(m.value(QStringLiteral("is_favorite")));
    w.manualUnread = R::readDbBool(m.value(QStringLiteral("manual_unread")));
    w.isMuted = R::readDbBool(m.value(QStringLiteral("is_muted")));
    return w;
}

ContactWrite CacheWriteMaps::contact(const QVariantMap& m)
{
    using R = CacheValueReader;
    ContactWrite w;
    w.id = R::readInt(m, QStringLiteral("id")).value_or(0);
    w.ownerName = R::readText(m, QStringLiteral("owner_name")).value_or(QString());
    w.contactName = R::readText(m, QStringLiteral("contact_name")).value_or(QString());
    w.displayName = R::readText(m, QStringLiteral("display_name"));
    w.avatar = R::readText(m, QStringLiteral("avatar"));
    // A contact without a status counts as accepted, the same default as in ContactWrite.
    w.status = R::readText(m, QStringLiteral("status")).value_or(QStringLiteral("accepted"));
    w.requestMessage = R::readText(m, QStringLiteral("request_message"));
    w.notes = R::readText(m, QStringLiteral("notes"));
    w.lastMsgTs = R::parseTsMillis(m.value(QStringLiteral("last_msg_ts")));
    w.unreadCount = R::readInt(m, QStringLiteral("unread_count")).value_or(0);
    return w;
}

QList<ContactWrite> CacheWriteMaps::contacts(const QList<QVariantMap>& maps)
{
    QList<ContactWrite> out;
    out.reserve(maps.size());
    // Order and duplicates are kept, and ContactsStore::upsert writes in this order, so the last
    // map with a given id wins. A throw from contact() drops the local list, and the caller gets
    // none of the records.
    for (const QVariantMap& m : maps)
        out.append(contact(m));
    return out;
}
