#pragma once

#include "core/json/ordered_json.h"

#include <QList>
#include <QStringList>

/// The people and groups chosen in the recipients sheet of a forward or a share.
struct ForwardTargets {
    /// User names of people (direct conversations).
    QStringList receivers;
    /// Ids of group conversations.
    QList<qint64> conversationIds;

    bool isEmpty() const { return receivers.isEmpty() && conversationIds.isEmpty(); }

    /// The body of one forward request, in this order: {"message_id", "receivers" (when any),
    /// "conversation_ids" (when any)}.
    OrderedJsonMembers toRequestBody(qint64 messageId) const;
};
