#include "features/chat/data/timeline_source.h"

#include "data/local/stores/messages_store.h"
#include "features/chat/data/message_cache_map.h"

namespace {

/// The row's texts move into the item's message: nothing else holds the rows.
void appendItem(QList<TimelineItem>& items, MessageCacheRow&& row)
{
    TimelineItem& item = items.emplaceBack();
    item.id = row.id;
    item.timestamp = row.timestamp;
    item.message = MessageCacheMap::_rowToDomain(std::move(row));
}

} // namespace

CachedItems<TimelineItem> TimelineSource::page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const
{
    CachedItems<TimelineItem> items;
    const auto take = [&](MessageCacheRow& row) {
        if (after && !before(*after, MessagePageKey{row.timestamp, row.id}))
            return;
        auto item = std::make_unique<TimelineItem>();
        item->id = row.id;
        item->timestamp = row.timestamp;
        item->message = MessageCacheMap::_rowToDomain(std::move(row));
        items.push_back(std::move(item));
    };
    if (limit > 0) {
        items.reserve(size_t(std::min(limit, 1000)));
        ops.messages().pageNewestFirst(conversationId, limit, after, take);
        return items;
    }
    // The whole conversation: read oldest first, shown newest first.
    QList<MessageCacheRow> rows = ops.messages().byConversation(conversationId);
    items.reserve(size_t(rows.size()));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        take(*it);
    return items;
}

QList<TimelineItem> TimelineSource::byKeys(CacheOperations& ops, const QList<qint64>& keys) const
{
    QHash<qint64, MessageCacheRow> rows = ops.messages().byIds(keys);
    QList<TimelineItem> items;
    items.reserve(rows.size());
    for (MessageCacheRow& row : rows)
        if (row.conversationId == conversationId)
            appendItem(items, std::move(row));
    return items;
}

