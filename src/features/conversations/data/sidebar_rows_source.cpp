#include "features/conversations/data/sidebar_rows_source.h"

#include "data/local/stores/conversations_store.h"

QList<ConversationCacheRow> SidebarRowsSource::page(CacheOperations& ops, const std::optional<SortKey>& after,
                                                    int limit) const
{
    std::optional<ConversationsStore::SidebarPlace> place;
    if (after)
        place = ConversationsStore::SidebarPlace{after->pinned, after->lastMessageMs, after->updatedAt, after->id};
    return ops.conversations().inSidebarOrder(place, limit);
}

QList<ConversationCacheRow> SidebarRowsSource::byKeys(CacheOperations& ops, const QList<qint64>& keys) const
{
    return ops.conversations().byIds(keys);
}
