/*
 * Describes a partial write to messages_cache, where each column can be left out, set to null or
 * given a value. A write is filled member by member or started from insert(), and fields() lists
 * the members in column order. The row_reflection templates walk that list to compare and print a
 * write, collect its column values and bind them, so a member's place in the list serves as its
 * column index.
 */
#pragma once

#include "data/local/row_reflection.h"
#include "data/local/value.h"

#include <QString>

class TableDefinition;

/// A write to messages_cache: one member per column, each absent unless set.
struct MessagesCacheCompanion {
    // Absent and null differ: writesOf and bindPresent skip an absent member, but write NULL for
    // one that is present with null.
    Value<qint64> id;
    Value<qint64> conversationId;
    Value<QString> sender;
    Value<QString> receiver;
    Value<qint64> replyToId;
    Value<bool> replyMissing;
    Value<qint64> replySourceConversationId;
    Value<QString> forwardedFrom;
    Value<QString> forwardedFromDisplayName;
    Value<QString> body;
    Value<QString> caption;
    Value<QString> msgType;
    Value<QString> fileName;
    Value<QString> localPath;
    Value<QString> fileMime;
    Value<qint64> fileSize;
    Value<qint64> audioDuration;
    Value<bool> isRead;
    Value<bool> audioPlayed;
    Value<qint64> timestamp;
    Value<QString> clientNonce;
    Value<QString> integrationPayload;
    Value<qint64> editedFromId;
    Value<QString> status;
    Value<QString> myReaction;
    Value<QString> reactionsJson;
    Value<bool> isFavorite;
    Value<QString> linkPreview;

    /// The insert form: the four columns an insert needs, everything else absent.
    static MessagesCacheCompanion insert(qint64 conversationId, const QString& sender, const QString& msgType, qint64 timestamp)
    {
        // Only present members take a parameter: with just these four set, bindPresent fills
        // parameters 1 to 4 in field order, and presentMembers sets bits 1, 2, 11 and 19.
        MessagesCacheCompanion c;
        c.conversationId = conversationId;
        c.sender = sender;
        c.msgType = msgType;
        c.timestamp = timestamp;
        return c;
    }

    static const TableDefinition& table();

    static auto fields()
    {
        using C = MessagesCacheCompanion;
        // Indexes are counted along this list, not looked up by name, so its order must match the
        // table's columns. A member left out would still compile, but row_reflection would not
        // write, compare or print it. presentMembers accepts at most 64 entries.
        return std::make_tuple(
            memberField("id", &C::id), memberField("conversationId", &C::conversationId), memberField("sender", &C::sender),
            memberField("receiver", &C::receiver), memberField("replyToId", &C::replyToId),
            memberField("replyMissing", &C::replyMissing), memberField("replySourceConversationId", &C::replySourceConversationId),
            memberField("forwardedFrom", &C::forwardedFrom), memberField("forwardedFromDisplayName", &C::forwardedFromDisplayName),
            memberField("body", &C::body), memberField("caption", &C::caption), memberField("msgType", &C::msgType),
            memberField("fileName", &C::fileName), memberField("localPath", &C::localPath), memberField("fileMime", &C::fileMime),
            memberField("fileSize", &C::fileSize), memberField("audioDuration", &C::audioDuration),
            memberField("isRead", &C::isRead), memberField("audioPlayed", &C::audioPlayed),
            memberField("timestamp", &C::timestamp), memberField("clientNonce", &C::clientNonce),
            memberField("integrationPayload", &C::integrationPayload), memberField("editedFromId", &C::editedFromId),
            memberField("status", &C::status), memberField("myReaction", &C::myReaction),
            memberField("reactionsJson", &C::reactionsJson), memberField("isFavorite", &C::isFavorite),
            memberField("linkPreview", &C::linkPreview));
    }

    friend bool operator==(const MessagesCacheCompanion& a, const MessagesCacheCompanion& b) { return row_reflection::equals(a, b); }
    QString toString() const { return row_reflection::toString(*this, "MessagesCacheCompanion"); }
};
