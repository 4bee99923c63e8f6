#pragma once

#include "features/conversations/domain/conversation.h"

#include <QList>
#include <QtGlobal>

/// How a published sidebar differs from the one before it.
///
/// `whole`: anything may have changed (the first list, another active list, the server's
/// flags back after a refresh): a reader compares the whole list. Otherwise only the rows
/// named here changed: `removed` left the list, and each of `upserted` is new or changed
/// (content, place or both) and stands where the sidebar's order puts it.
struct ConversationsDelta {
    bool whole = false;
    QList<qint64> removed;
    QList<Conversation> upserted;

    static ConversationsDelta everything()
    {
        ConversationsDelta delta;
        delta.whole = true;
        return delta;
    }
    bool isEmpty() const { return !whole && removed.isEmpty() && upserted.isEmpty(); }
};
