#pragma once

#include "data/local/cache_operations.h"
#include "data/local/cached_items.h"
#include "data/local/message_page_key.h"
#include "features/chat/domain/message.h"

#include <QList>

#include <optional>

/// One row of the timeline: a cached message, parsed on the database worker.
struct TimelineItem {
    qint64 id = 0;
    qint64 timestamp = 0; // the cache's milliseconds, the sort key
    Message message;
};

/// What the timeline shows: the messages of one conversation, newest first, read in
/// pages by key on (timestamp, id).
struct TimelineSource {
    using Item = TimelineItem;
    using SortKey = MessagePageKey;
    static constexpr CacheTable table = CacheTable::MessagesCache;

    qint64 conversationId = 0;

    static bool before(const SortKey& a, const SortKey& b)
    {
        return a.timestamp != b.timestamp ? a.timestamp > b.timestamp : a.id > b.id;
    }
    qint64 key(const Item& item) const { return item.id; }
    SortKey sortKey(const Item& item) const { return {item.timestamp, item.id}; }
    /// Built straight from the rows as they are read, newest first.
    CachedItems<Item> page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const;
    QList<Item> byKeys(CacheOperations& ops, const QList<qint64>& keys) const;
};
