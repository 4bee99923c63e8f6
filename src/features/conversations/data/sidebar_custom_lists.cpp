/*
 * Answers which conversations the active list lets through and how many each list counts, matching
 * on target keys. Filtering and counting treat archived conversations differently: the filter
 * keeps them, the counts skip them. The kept lists are never changed here; counted() gives copies.
 */
#include "features/conversations/data/sidebar_custom_lists.h"

#include <algorithm>

bool SidebarCustomLists::activeListKept() const
{
    if (!m_activeId)
        return false;
    return std::any_of(m_lists.cbegin(), m_lists.cend(), [this](const CustomList& l) { return l.id() == *m_activeId; });
}

std::optional<QSet<QString>> SidebarCustomLists::activeItems() const
{
    if (!m_activeId)
        return std::nullopt;
    const auto list = std::find_if(m_lists.cbegin(), m_lists.cend(),
                                   [this](const CustomList& l) { return l.id() == *m_activeId; });
    // An active id without a kept list gives no set, so nothing is filtered; an empty set would
    // hide every conversation.
    if (list == m_lists.cend())
        return std::nullopt;
    return QSet<QString>(list->items().cbegin(), list->items().cend());
}

QList<Conversation> SidebarCustomLists::applyActiveFilter(const QList<Conversation>& conversations) const
{
    const std::optional<QSet<QString>> items = activeItems();
    if (!items)
        return conversations;
    QList<Conversation> out;
    if (items->isEmpty())
        return out;
    for (const Conversation& c : conversations)
        if (items->contains(c.targetKey()))
            out.append(c);
    return out;
}

QList<CustomList> SidebarCustomLists::counted(const QList<Conversation>& conversations) const
{
    QList<CustomList> counted;
    counted.reserve(m_lists.size());
    for (const CustomList& list : m_lists)
        counted.append(list.comContagem(contarConversasDaLista(list, conversations)));
    return counted;
}

void SidebarCustomLists::moveCounts(const Conversation& conversation, qint64 by, QList<qint64>& moves) const
{
    // An archived conversation counts in no list. When one is archived, a call with -1 for its old
    // state and one with 1 for its new state leave -1 in total.
    if (conversation.isArchived || m_lists.isEmpty())
        return;
    const QString target = conversation.targetKey();
    // Writes by list position, so `moves` must have at least one entry per kept list.
    for (qsizetype i = 0; i < m_lists.size(); ++i)
        if (m_lists.at(i).items().contains(target))
            moves[i] += by;
}

qint64 SidebarCustomLists::contarConversasDaLista(const CustomList& list, const QList<Conversation>& conversations)
{
    if (list.items().isEmpty())
        return 0;
    // With items a, b and c, and conversations a, b (archived) and d, the count is 1.
    const QSet<QString> items(list.items().cbegin(), list.items().cend());
    return std::count_if(conversations.cbegin(), conversations.cend(),
                         [&](const Conversation& c) { return !c.isArchived && items.contains(c.targetKey()); });
}
