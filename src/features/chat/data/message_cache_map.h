#pragma once

#include "core/time/local_time_zone.h"
#include "data/local/message_cache_row.h"
#include "data/local/stores/message_write.h"
#include "features/chat/domain/message.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

/// How a Message is written to and read from the message cache. Pure functions: they may
/// run on the database worker.
class MessageCacheMap {
public:
    /// The cache write of a message: every column it has, absent values as null, the time
    /// to the whole second, the integration payload, the link preview and the reactions
    /// as JSON texts (no reactions: null).
    static MessageWrite messageWrite(const Message& message);

    /// The cache write of a message this user writes: messageWrite with the exact time
    /// (so the row keeps its exact place), plus the receiver and the local path when given
    /// and not empty.
    static MessageWrite outgoingWrite(const Message& message, const std::optional<QString>& receiver,
        const std::optional<QString>& localPath = std::nullopt);

    /// The message a cached row holds. A row handed over (std::move) gives up its texts
    /// to the message instead of sharing them.
    static Message _rowToDomain(const MessageCacheRow& row);
    static Message _rowToDomain(MessageCacheRow&& row);
    /// The same for one of many rows read together: their times are made through `times`
    /// (one for the whole page).
    static Message _rowToDomain(MessageCacheRow&& row, LocalTimeZone::LocalTimes& times);

    /// A time of the server's replies: a whole number above 1,000,000,000,000 is epoch
    /// milliseconds, any other whole number epoch seconds, both as local time; anything
    /// else through its text form as an ISO-8601 date-time; missing, null or unreadable
    /// gives nothing.
    static std::optional<QDateTime> _parseTs(const QJsonValue& value);
};
