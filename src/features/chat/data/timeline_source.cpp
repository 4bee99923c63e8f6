#include "features/chat/data/timeline_source.h"

#include "data/local/stores/messages_store.h"
#include "features/chat/data/message_cache_map.h"

namespace {

TimelineItem toItem(const MessageCacheRow& row)
{
    return TimelineItem{row.id, row.timestamp, MessageCacheMap::_rowToDomain(row)};
}

} // namespace

QList<TimelineItem> TimelineSource::page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const
{
    // messagesPage gives ascending order; the list is newest first.
    const QList<MessageCacheRow> rows =
        limit > 0 ? ops.messages().page(conversationId, limit, after) : ops.messages().byConversation(conversationId);
    QList<TimelineItem> items;
    items.reserve(rows.size());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (!after || before(*after, MessagePageKey{it->timestamp, it->id}))
            items.append(toItem(*it));
    return items;
}

QList<TimelineItem> TimelineSource::byKeys(CacheOperations& ops, const QList<qint64>& keys) const
{
    const QHash<qint64, MessageCacheRow> rows = ops.messages().byIds(keys);
    QList<TimelineItem> items;
    for (const MessageCacheRow& row : rows)
        if (row.conversationId == conversationId)
            items.append(toItem(row));
    return items;
}

