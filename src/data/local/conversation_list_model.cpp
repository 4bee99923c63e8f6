/*
 * Orders the cached conversations, cuts pages from that order and answers the roles a view asks
 * for. page() loads and sorts the whole list on each call and resumes after a key instead of an
 * offset, so rows that come or go between two calls do not shift the position.
 */
#include "data/local/conversation_list_model.h"

#include "data/local/row_roles.h"
#include "data/local/stores/conversations_store.h"

#include <algorithm>

bool ConversationListSource::before(const SortKey& a, const SortKey& b)
{
    // Descending, a missing last message lowest.
    if (a.lastMsgTs != b.lastMsgTs) {
        // Exactly one timestamp is missing here, since two missing ones compare equal above and go
        // on to updatedAt. The side that has one comes first, even if its value is 0.
        if (!a.lastMsgTs || !b.lastMsgTs)
            return bool(a.lastMsgTs);
        return *a.lastMsgTs > *b.lastMsgTs;
    }
    if (a.updatedAt != b.updatedAt)
        return a.updatedAt > b.updatedAt;
    return a.id > b.id;
}

QList<ConversationCacheRow> ConversationListSource::page(CacheOperations& ops, const std::optional<SortKey>& after,
                                                        int limit) const
{
    QList<Item> rows = ops.conversations().all();
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const Item& a, const Item& b) { return before(sortKey(a), sortKey(b)); });
    qsizetype start = 0;
    // Finds the first row that sorts strictly after the key, so the key's own row is not repeated.
    // With ids 9, 7, 4 tied on both times and a key of id 7, start is 2. The search relies on the
    // rows being sorted by before().
    if (after)
        start = std::partition_point(rows.begin(), rows.end(),
                                     [&](const Item& row) { return !before(*after, sortKey(row)); }) -
                rows.begin();
    // A limit of 0 or less takes all that remains: 5 rows from start 2 give 3.
    const qsizetype count = limit > 0 ? std::min<qsizetype>(limit, rows.size() - start) : rows.size() - start;
    return rows.mid(start, count);
}

QList<ConversationCacheRow> ConversationListSource::byKeys(CacheOperations& ops, const QList<qint64>& keys) const
{
    return ops.conversations().byIds(keys);
}

ConversationListModel::ConversationListModel(QObject* parent)
    : CachedListModel(ConversationListSource{}, parent)
{
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    // Built on first use and then shared by all models of this class.
    static const QHash<int, QByteArray> names = row_roles::names<ConversationCacheRow>();
    return names;
}

QVariant ConversationListModel::itemData(const ConversationCacheRow& item, int role) const
{
    return row_roles::value(item, role);
}
