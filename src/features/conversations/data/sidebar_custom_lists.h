#pragma once

#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/custom_list.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

/// The user's custom lists as last fetched (every count 0) and the active one, which narrows
/// the sidebar to its conversations; and how the lists count their conversations. Kept in
/// memory only: a new session starts with no lists and no active list.
class SidebarCustomLists {
public:
    const QList<CustomList>& lists() const { return m_lists; }
    void setLists(QList<CustomList> lists) { m_lists = std::move(lists); }

    std::optional<qint64> activeId() const { return m_activeId; }
    void setActiveId(std::optional<qint64> id) { m_activeId = id; }
    /// Whether the active id names one of the kept lists (false without an active id).
    bool activeListKept() const;

    /// The target keys of the active list; none when no list narrows the sidebar (no active
    /// id, or one that names no kept list).
    std::optional<QSet<QString>> activeItems() const;
    /// The conversations the active list lets through, in their order: all of them without
    /// a narrowing list, none for a list without items (archived ones are not left out).
    QList<Conversation> applyActiveFilter(const QList<Conversation>& conversations) const;

    /// The kept lists, each with its count over `conversations`.
    QList<CustomList> counted(const QList<Conversation>& conversations) const;
    /// Adds `by` to the count move (one per kept list, in their order) of every list that
    /// counts this conversation.
    void moveCounts(const Conversation& conversation, qint64 by, QList<qint64>& moves) const;

    /// How many of the list's conversations are not archived (0 for a list without items).
    static qint64 contarConversasDaLista(const CustomList& list, const QList<Conversation>& conversations);

private:
    QList<CustomList> m_lists;
    std::optional<qint64> m_activeId;
};
