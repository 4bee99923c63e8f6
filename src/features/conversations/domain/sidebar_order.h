#pragma once

#include "features/conversations/domain/conversation.h"

#include <QList>
#include <QtGlobal>

/// Where a conversation stands in the sidebar: pinned ones first, then the newest last
/// message first (no last message counts as 0), then the row the cache wrote last, then
/// the higher id. Two conversations never tie, so a list in this order can be searched
/// by halves and a changed row put back in its place without sorting again.
struct SidebarOrderKey {
    bool pinned = false;
    qint64 lastMessageMs = 0;
    qint64 updatedAt = 0;
    qint64 id = 0;

    friend bool operator==(const SidebarOrderKey&, const SidebarOrderKey&) = default;
};

namespace sidebar_order {

SidebarOrderKey keyOf(const Conversation& conversation);
/// True when `a` is shown above `b`.
bool before(const SidebarOrderKey& a, const SidebarOrderKey& b);
/// The place `key` takes in a list already in sidebar order (the first element not
/// above it).
qsizetype placeFor(const QList<Conversation>& ordered, const SidebarOrderKey& key);
/// The index of the conversation with this key in a list in sidebar order; -1 when absent.
qsizetype indexOf(const QList<Conversation>& ordered, const SidebarOrderKey& key);
/// Sorts a list into sidebar order.
void sort(QList<Conversation>& conversations);

} // namespace sidebar_order
