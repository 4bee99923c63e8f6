#pragma once

#include "data/local/cached_list_model.h"
#include "data/local/conversation_cache_row.h"

/// What the conversation list shows: every cached conversation, latest message first,
/// rows without a last message last (then by last change, then by id).
struct ConversationListSource {
    using Item = ConversationCacheRow;
    struct SortKey {
        std::optional<qint64> lastMsgTs;
        qint64 updatedAt = 0;
        qint64 id = 0;
    };
    static constexpr CacheTable table = CacheTable::ConversationsCache;

    static bool before(const SortKey& a, const SortKey& b);
    qint64 key(const Item& item) const { return item.id; }
    SortKey sortKey(const Item& item) const { return {item.lastMsgTs, item.updatedAt, item.id}; }
    /// The list is small: a page is cut from the whole ordered list.
    QList<Item> page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const;
    QList<Item> byKeys(CacheOperations& ops, const QList<qint64>& keys) const;
};

/// The cached conversations as a list model (roles: the row's fields, "id", "title",
/// "lastPreview", "unreadCount", ...), kept current row by row.
class ConversationListModel final : public CachedListModel<ConversationListSource> {
    Q_OBJECT
public:
    explicit ConversationListModel(QObject* parent = nullptr);
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant itemData(const ConversationCacheRow& item, int role) const override;
};
