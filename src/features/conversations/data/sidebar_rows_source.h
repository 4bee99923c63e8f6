#pragma once

#include "data/local/cache_operations.h"
#include "data/local/cache_table.h"
#include "data/local/conversation_cache_row.h"
#include "features/conversations/domain/sidebar_order.h"

#include <QList>

#include <optional>

/// The conversations cache in the sidebar's order (`sidebar_order`, by the cached flags),
/// read in pages by key on (pinned, last message, time written, id).
struct SidebarRowsSource {
    using Item = ConversationCacheRow;
    using SortKey = SidebarOrderKey;
    static constexpr CacheTable table = CacheTable::ConversationsCache;

    static bool before(const SortKey& a, const SortKey& b) { return sidebar_order::before(a, b); }
    qint64 key(const Item& row) const { return row.id; }
    SortKey sortKey(const Item& row) const { return {row.isPinned, row.lastMsgTs.value_or(0), row.updatedAt, row.id}; }
    QList<Item> page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const;
    QList<Item> byKeys(CacheOperations& ops, const QList<qint64>& keys) const;
};
