#include "features/conversations/data/sidebar_list_publisher.h"

#include "features/conversations/data/sidebar_custom_lists.h"
#include "features/conversations/data/sidebar_flag_overrides.h"
#include "features/conversations/data/sidebar_peers.h"
#include "features/conversations/data/sidebar_rows_model.h"
#include "features/conversations/domain/conversation_preview.h"
#include "features/conversations/domain/sidebar_order.h"

#include <QSet>

namespace {

// Past this many changed rows at once the list is built and sorted again as a whole.
constexpr qsizetype kPlacedRowsBeforeWholeList = 64;

} // namespace

SidebarListPublisher::SidebarListPublisher(Parts parts)
    : m_parts(parts)
{
}

SidebarListPublisher::~SidebarListPublisher() = default;

void SidebarListPublisher::publishWhole(bool withLists)
{
    if (m_stopped)
        return;
    const SidebarRowsModel& rows = *m_parts.rows;
    QList<Conversation> all;
    all.reserve(rows.rowCount());
    for (int at = 0; at < rows.rowCount(); ++at)
        if (const ConversationCacheRow* row = rows.itemAt(at))
            all.append(toConversation(*row));
    sidebar_order::sort(all);
    m_sorted = std::move(all);
    m_shown = m_parts.lists->applyActiveFilter(m_sorted);
    emit conversationsUpdated(m_shown, ConversationsDelta::everything());
    emit conversationsChanged(m_shown);
    if (withLists)
        publishCustomLists();
}

void SidebarListPublisher::publishIds(const QList<qint64>& ids, bool always)
{
    if (m_stopped)
        return;
    const bool loaded = m_parts.rows->loaded();
    if (!loaded || ids.size() > kPlacedRowsBeforeWholeList) {
        // Nothing read yet, or so many rows that sorting again is cheaper.
        if (loaded || always)
            publishWhole();
        return;
    }
    const SidebarCustomLists& lists = *m_parts.lists;
    const QList<CustomList>& customLists = lists.lists();
    const std::optional<QSet<QString>> items = lists.activeItems();
    // Without a narrowing list the shown list is the whole one: edited once, shared again.
    if (!items)
        m_shown = {};
    // The lists' counts move only by what the changed rows take away and add.
    const bool countsKnown = m_lastCountedLists.size() == customLists.size();
    QList<qint64> countMoves(countsKnown ? customLists.size() : 0, 0);
    ConversationsDelta delta;
    for (qint64 id : ids) {
        // Where it stands now, in the whole list and in the shown one.
        qsizetype oldAt = -1;
        for (qsizetype i = 0; i < m_sorted.size(); ++i)
            if (m_sorted.at(i).id == id) {
                oldAt = i;
                break;
            }
        std::optional<SidebarOrderKey> oldKey;
        if (oldAt >= 0) {
            oldKey = sidebar_order::keyOf(m_sorted.at(oldAt));
            if (countsKnown)
                lists.moveCounts(m_sorted.at(oldAt), -1, countMoves);
            m_sorted.remove(oldAt);
        }
        qsizetype oldShownAt = oldAt;
        if (items) {
            oldShownAt = oldKey ? sidebar_order::indexOf(m_shown, *oldKey) : -1;
            if (oldShownAt >= 0)
                m_shown.remove(oldShownAt);
        }

        const ConversationCacheRow* row = m_parts.rows->row(id);
        if (!row) {
            if (oldShownAt >= 0)
                delta.removed.append(id);
            continue;
        }
        const Conversation next = toConversation(*row);
        if (countsKnown)
            lists.moveCounts(next, 1, countMoves);
        const SidebarOrderKey key = sidebar_order::keyOf(next);
        m_sorted.insert(sidebar_order::placeFor(m_sorted, key), next);
        if (!items) {
            delta.upserted.append(next);
        } else if (items->contains(next.targetKey())) {
            m_shown.insert(sidebar_order::placeFor(m_shown, key), next);
            delta.upserted.append(next);
        } else if (oldShownAt >= 0) {
            delta.removed.append(id);
        }
    }
    if (!items)
        m_shown = m_sorted;

    QList<CustomList> counted;
    bool countsMoved = false;
    if (countsKnown) {
        counted = m_lastCountedLists;
        for (qsizetype i = 0; i < countMoves.size(); ++i)
            if (countMoves.at(i) != 0) {
                counted[i] = customLists.at(i).comContagem(m_lastCountedLists.at(i).count() + countMoves.at(i));
                countsMoved = true;
            }
    } else {
        // CustomList's equality leaves the count out: compare the counts themselves.
        counted = lists.counted(m_sorted);
        countsMoved = counted.size() != m_lastCountedLists.size();
        for (qsizetype i = 0; !countsMoved && i < counted.size(); ++i)
            countsMoved = !(counted.at(i) == m_lastCountedLists.at(i)) || counted.at(i).count() != m_lastCountedLists.at(i).count();
    }
    // A change the cache reported goes out only when it changed something; the user's own
    // changes (`always`) publish the lists again in any case.
    if (always || !delta.isEmpty()) {
        emit conversationsUpdated(m_shown, delta);
        emit conversationsChanged(m_shown);
    }
    if (always || countsMoved) {
        m_lastCountedLists = std::move(counted);
        emit customListsChanged(m_lastCountedLists);
    }
}

void SidebarListPublisher::publishCustomLists()
{
    if (m_stopped)
        return;
    m_lastCountedLists = m_parts.lists->counted(m_sorted);
    emit customListsChanged(m_lastCountedLists);
}

Conversation SidebarListPublisher::toConversation(const ConversationCacheRow& row) const
{
    Conversation c;
    c.id = row.id;
    c.type = conversationTypeFromText(row.type);
    c.title = row.title;
    if (c.type == ConversationType::dm)
        c.peer = m_parts.peers->peerFor(row.id);
    c.avatarUrl = row.avatarUrl;
    c.lastMessageAt = lastMessageTimeFromMs(row.lastMsgTs);
    c.lastPreview = conversationPreview(row.lastPreview);
    c.lastMsgSender = row.lastMsgSender;
    c.updatedAt = row.updatedAt;
    m_parts.overrides->applyTo(c, row);
    return c;
}
