/*
 * Holds one message as read from the cache, with std::optional marking the columns that may be
 * NULL. fields() is the one list of members that reading, comparison, hashing, text and JSON
 * output work from. MessagesCache::map() fills the row from a statement.
 */
#pragma once

#include "data/local/row_reflection.h"

#include <QJsonObject>
#include <QString>

#include <optional>

/// One row of messages_cache, as reads return it.
struct MessageCacheRow {
    qint64 id = 0;
    qint64 conversationId = 0;
    QString sender;
    std::optional<QString> receiver;
    std::optional<qint64> replyToId;
    bool replyMissing = false;
    std::optional<qint64> replySourceConversationId;
    std::optional<QString> forwardedFrom;
    std::optional<QString> forwardedFromDisplayName;
    std::optional<QString> body;
    std::optional<QString> caption;
    QString msgType;
    std::optional<QString> fileName;
    std::optional<QString> localPath;
    std::optional<QString> fileMime;
    // Unset stands for NULL, so a stored size of 0 stays distinct from no stored size.
    std::optional<qint64> fileSize;
    std::optional<qint64> audioDuration;
    bool isRead = false;
    bool audioPlayed = false;
    // Two messages may share a timestamp, which is why MessagePageKey pairs it with the id to fix
    // their order.
    qint64 timestamp = 0;
    std::optional<QString> clientNonce;
    std::optional<QString> integrationPayload;
    std::optional<qint64> editedFromId;
    // Empty in a default-constructed row: the 'sent' in messageColumns() is the column's default
    // and does not reach this member.
    QString status;
    std::optional<QString> myReaction;
    // The column behind it is named reactions; only the field has the longer name.
    std::optional<QString> reactionsJson;
    bool isFavorite = false;
    std::optional<QString> linkPreview;

    static auto fields()
    {
        using R = MessageCacheRow;
        // Must keep the order of messageColumns(). The compiler cannot catch a swap of neighbours
        // of the same type: with body and caption exchanged here, the tenth column, body, would be
        // read into caption.
        return std::make_tuple(
            memberField("id", &R::id), memberField("conversationId", &R::conversationId), memberField("sender", &R::sender),
            memberField("receiver", &R::receiver), memberField("replyToId", &R::replyToId),
            memberField("replyMissing", &R::replyMissing), memberField("replySourceConversationId", &R::replySourceConversationId),
            memberField("forwardedFrom", &R::forwardedFrom), memberField("forwardedFromDisplayName", &R::forwardedFromDisplayName),
            memberField("body", &R::body), memberField("caption", &R::caption), memberField("msgType", &R::msgType),
            memberField("fileName", &R::fileName), memberField("localPath", &R::localPath), memberField("fileMime", &R::fileMime),
            memberField("fileSize", &R::fileSize), memberField("audioDuration", &R::audioDuration),
            memberField("isRead", &R::isRead), memberField("audioPlayed", &R::audioPlayed),
            memberField("timestamp", &R::timestamp), memberField("clientNonce", &R::clientNonce),
            memberField("integrationPayload", &R::integrationPayload), memberField("editedFromId", &R::editedFromId),
            memberField("status", &R::status), memberField("myReaction", &R::myReaction),
            memberField("reactionsJson", &R::reactionsJson), memberField("isFavorite", &R::isFavorite),
            memberField("linkPreview", &R::linkPreview));
    }

    friend bool operator==(const MessageCacheRow& a, const MessageCacheRow& b) { return row_reflection::equals(a, b); }
    // Covers the same fields as operator==, so equal rows hash alike, as QSet and QHash require of
    // their keys.
    friend size_t qHash(const MessageCacheRow& r, size_t seed = 0) { return row_reflection::hash(r, seed); }
    QString toString() const { return row_reflection::toString(*this, "MessageCacheRow"); }
    QJsonObject toJson() const { return row_reflection::toJson(*this); }
};
