#include "features/chat/data/timeline_source.h"

#include "data/local/stores/messages_store.h"
#include "features/chat/data/message_cache_map.h"

namespace {

/// The row's texts move into the item's message: nothing else holds the rows. The rows of
/// one read share `times`.
TimelineItem itemOf(MessageCacheRow&& row, LocalTimeZone::LocalTimes& times)
{
    const qint64 id = row.id;
    const qint64 timestamp = row.timestamp;
    return TimelineItem{id, timestamp, MessageCacheMap::_rowToDomain(std::move(row), times)};
}

/// The same item made straight in its own allocation (initialised from the returned item
/// itself, so the message is not moved again).
std::unique_ptr<TimelineItem> ownedItemOf(MessageCacheRow&& row, LocalTimeZone::LocalTimes& times)
{
    return std::unique_ptr<TimelineItem>(new TimelineItem(itemOf(std::move(row), times)));
}

} // namespace

CachedItems<TimelineItem> TimelineSource::page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const
{
    CachedItems<TimelineItem> items;
    LocalTimeZone::LocalTimes times;
    const auto take = [&](MessageCacheRow& row) {
        if (after && !before(*after, MessagePageKey{row.timestamp, row.id}))
            return;
        items.push_back(ownedItemOf(std::move(row), times));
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
    LocalTimeZone::LocalTimes times;
    for (MessageCacheRow& row : rows)
        if (row.conversationId == conversationId)
            items.append(itemOf(std::move(row), times));
    return items;
}

