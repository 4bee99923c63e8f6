#pragma once

#include "data/local/value.h"

#include <QString>

#include <optional>

/// One message written to messages_cache (MessagesStore::insert): a new row, or, when
/// `id` names a stored row, an update of it.
///
/// The members fall in three groups:
/// - always written: `conversationId`, `sender`, `isRead` and the optional texts and ids
///   below them; an empty optional stores null.
/// - written when present (`Value`): absent keeps the stored value (a new row takes the
///   column's default), null stores null.
/// - `timestamp`, `msgType` and `status`, with rules of their own (see each member).
struct MessageWrite {
    /// The row to write; none: a new row with the next row id.
    std::optional<qint64> id;

    qint64 conversationId = 0;
    QString sender;
    bool isRead = false;
    std::optional<QString> clientNonce;
    std::optional<QString> integrationPayload;
    std::optional<qint64> editedFromId;
    std::optional<QString> myReaction;
    std::optional<QString> reactionsJson;

    Value<QString> receiver;
    Value<QString> localPath;
    Value<qint64> replyToId;
    Value<qint64> replySourceConversationId;
    Value<QString> forwardedFrom;
    Value<QString> forwardedFromDisplayName;
    Value<QString> caption;
    Value<QString> body;
    Value<QString> fileName;
    Value<QString> fileMime;
    Value<qint64> fileSize;
    Value<qint64> audioDuration;
    Value<QString> linkPreview;
    std::optional<bool> replyMissing;
    std::optional<bool> audioPlayed;
    std::optional<bool> isFavorite;

    /// Epoch milliseconds. Absent: a stored row keeps its time, a new row gets the time
    /// of the write. Null: the time of the write.
    Value<qint64> timestamp;
    /// Absent: a stored row keeps its type, a new row is "text". Null: "text".
    Value<QString> msgType;
    /// Absent: a stored row keeps its status, a new row takes the column's default.
    /// Null: "sent".
    Value<QString> status;

    /// Epoch milliseconds of a whole-number time as the server sends it: a number below
    /// 10,000,000,000 is seconds (0 and negative numbers included), any other
    /// milliseconds. Throws InvalidDataException when seconds fall outside the range.
    static qint64 millisOfServerTime(qint64 value);

    /// True when this write over a row whose whole record is `stored` would change
    /// nothing: every member this record writes has the same value in `stored`.
    bool changesNothingOver(const MessageWrite& stored) const;

    friend bool operator==(const MessageWrite&, const MessageWrite&) = default;
};
