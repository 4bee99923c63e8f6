/*
 * Orders the sidebar by a small key taken from each conversation. placeFor halves an ordered list
 * to find where a key belongs, indexOf uses it to find a row, and sort puts a whole list into the
 * order that placeFor requires.
 */
#include "features/conversations/domain/sidebar_order.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace sidebar_order {

SidebarOrderKey keyOf(const Conversation& conversation)
{
    return {conversation.isPinned,
            conversation.lastMessageAt ? conversation.lastMessageAt->toMSecsSinceEpoch() : 0,
            conversation.updatedAt, conversation.id};
}

bool before(const SidebarOrderKey& a, const SidebarOrderKey& b)
{
    if (a.pinned != b.pinned)
        return a.pinned;
    if (a.lastMessageMs != b.lastMessageMs)
        return a.lastMessageMs > b.lastMessageMs;
    if (a.updatedAt != b.updatedAt)
        return a.updatedAt > b.updatedAt;
    // Equal keys give false here, which std::sort needs from its comparison.
    return a.id > b.id;
}

qsizetype placeFor(const QList<Conversation>& ordered, const SidebarOrderKey& key)
{
    // Rows above the key must all come first for halving to work. With rows that differ only in
    // ids 9, 7, 4, key 7 gives 1 and key 5 gives 2.
    const auto it = std::partition_point(ordered.cbegin(), ordered.cend(),
                                         [&key](const Conversation& c) { return before(keyOf(c), key); });
    return it - ordered.cbegin();
}

qsizetype indexOf(const QList<Conversation>& ordered, const SidebarOrderKey& key)
{
    const qsizetype at = placeFor(ordered, key);
    // placeFor also answers for an absent key, so the id has to confirm the hit. For a changed
    // row, pass the key it still has in the list; a newer key usually costs the full scan below.
    if (at < ordered.size() && ordered.at(at).id == key.id)
        return at;
    // Not where its key says (a list out of order): look at every row.
    for (qsizetype i = 0; i < ordered.size(); ++i)
        if (ordered.at(i).id == key.id)
            return i;
    return -1;
}

void sort(QList<Conversation>& conversations)
{
    // Each key once, not once per comparison.
    std::vector<SidebarOrderKey> keys;
    keys.reserve(size_t(conversations.size()));
    for (const Conversation& c : std::as_const(conversations))
        keys.push_back(keyOf(c));
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Indexes are sorted instead of conversations, so the swaps stay cheap and each row is moved
    // just once afterwards.
    std::sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) { return before(keys[a], keys[b]); });
    QList<Conversation> sorted;
    sorted.reserve(conversations.size());
    for (qsizetype i : order)
        sorted.append(std::move(conversations[i]));
    conversations = std::move(sorted);
}

} // namespace sidebar_order
