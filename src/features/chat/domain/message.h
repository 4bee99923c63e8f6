#pragma once

#include "features/chat/domain/message_reaction.h"
#include "features/chat/domain/message_status.h"
#include "features/chat/domain/message_type.h"
#include "features/link_preview/domain/link_preview.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

/// The values Message::copyWith may change. A member left empty keeps the message's
/// current value, so copyWith sets these fields but never clears one.
struct MessageChanges {
    std::optional<qint64> id;
    std::optional<QString> fileName;
    std::optional<QDateTime> timestamp;
    std::optional<MessageStatus> status;
    std::optional<LinkPreview> linkPreview;
    std::optional<QString> myReaction;
    std::optional<QList<MessageReaction>> reactions;
    std::optional<bool> isFavorite;
};

/// A chat message, held as an immutable value: change one by building a new one
/// (copyWith), compare by value. The comment of each field gives its server JSON key, which
/// is also its key in the cache map (the time is "timestamp" there).
struct Message {
    std::optional<qint64> id;                          // "id": server id (> 0), or a negative temporary id
    qint64 conversationId = 0;                         // "conversation_id"
    QString sender;                                    // "sender": user name of the author
    QString body;                                      // "message": text, or an html message's report
    MessageType type = MessageType::text;              // "msg_type"
    std::optional<QString> fileName;                   // "file_name"
    std::optional<QString> fileMime;                   // "file_mime"
    std::optional<qint64> fileSize;                    // "file_size", bytes
    std::optional<qint64> audioDuration;               // "audio_duration", seconds
    std::optional<qint64> replyToId;                   // "reply_to_id"
    bool replyMissing = false;                         // "reply_missing": the quoted message is gone
    std::optional<qint64> replySourceConversationId;   // "reply_source_conversation_id"
    std::optional<QString> forwardedFrom;              // "forwarded_from": original author
    std::optional<QString> forwardedFromDisplayName;   // "forwarded_from_display_name"
    std::optional<QString> caption;                    // "caption"
    bool isRead = false;                               // "is_read"
    bool audioPlayed = false;                          // "audio_played"
    QDateTime timestamp;                               // "ts" / "ts_unix" / "timestamp"
    QString clientNonce;                               // "client_nonce": matches the server's echo
    MessageStatus status = MessageStatus::sent;        // "status"
    std::optional<QJsonObject> integrationPayload;     // "integration_payload"
    std::optional<LinkPreview> linkPreview;            // "link_preview"
    std::optional<qint64> editedFromId;                // "edited_from_id": this message edits another
    std::optional<QString> myReaction;                 // "my_reaction": the user's own emoji
    QList<MessageReaction> reactions;                  // "reactions"
    bool isFavorite = false;                           // "is_favorite"
    std::optional<QString> localPath;                  // attachment file on this device; never on the wire

    /// A copy with the given changes applied (see MessageChanges).
    Message copyWith(const MessageChanges& changes) const;

    /// The sender of the server's own lines (call logs, group events): nobody wrote them.
    static const QString& systemSender();
    /// Whether the message is one of those lines.
    bool isSystemLine() const { return sender == systemSender(); }

    /// Builds a message from the server's JSON (a history page element, a favourite, or a
    /// WebSocket message payload). Snake-case keys are read first, camel-case spellings
    /// only when the snake-case value is missing or null. Flags are true only for true or 1.
    /// fallbackConversationId is used when the JSON's conversation id is missing or 0;
    /// fallbackTime when no usable time is given.
    static Message fromJson(const QJsonObject& json, qint64 fallbackConversationId, const QDateTime& fallbackTime);

    /// A message time: a whole number at or above 10,000,000,000 is epoch milliseconds, a
    /// smaller one (0 and negatives too) epoch seconds, both as local time; a text holding a
    /// whole number reads the same way; any other value through its text form as an ISO-8601
    /// date-time. Missing, null, unreadable or beyond 8.64e15 ms of the epoch gives nothing.
    static std::optional<QDateTime> parseTimestamp(const QJsonValue& v);
    /// The epoch milliseconds parseTimestamp reads from a whole number (or a text holding
    /// one), without making a local time of them; nothing for any other value and for a
    /// number out of range.
    static std::optional<qint64> parseEpochTimestamp(const QJsonValue& v);
    /// An object as it is; a non-blank text holding a JSON object; anything else nothing.
    static std::optional<QJsonObject> parseIntegrationPayload(const QJsonValue& v);
    /// An object, or a non-blank text holding a JSON object, through LinkPreview::fromJson.
    static std::optional<LinkPreview> parseLinkPreview(const QJsonValue& v);
    /// The object elements of an array through MessageReaction::fromJson, in order, keeping
    /// those with a non-empty emoji; anything but an array gives an empty list.
    static QList<MessageReaction> parseReactions(const QJsonValue& v);

    /// All 27 fields equal; times must be the same instant with the same UTC flag.
    friend bool operator==(const Message& a, const Message& b);
};

size_t qHash(const Message& m, size_t seed = 0);
