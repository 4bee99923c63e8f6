#pragma once

#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

/// One emoji's count on a message.
struct MessageReaction {
    QString emoji;
    qint64 count = 0;

    /// emoji: the text form of "emoji" (empty when missing). count: "count" when it is a
    /// whole number, otherwise its text form parsed as a decimal integer, 0 when that fails
    /// (a missing count and the text "x" give 0, the text "3" gives 3).
    static MessageReaction fromJson(const QJsonObject& json);
    /// {"emoji": emoji, "count": count}, in that order (orderedJsonObject keeps it).
    OrderedJsonMembers toJson() const;

    friend bool operator==(const MessageReaction&, const MessageReaction&) = default;
};

size_t qHash(const MessageReaction& r, size_t seed = 0);
