#pragma once

#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/conversations_delta.h"
#include "screens/conversations/conversation_list_rules.h"
#include "screens/conversations/conversation_tile_row.h"

#include <QObject>
#include <QString>

class ConversationListSources;
class ConversationRowsModel;

/// Which conversations the list shows and how their rows read: the archived screen shows
/// the archived rows alone, the list never shows them; the list narrows by the filter chip
/// and the search (a nickname finds its conversation). Fills the rows model, whole or by a
/// delta, and words the empty state for the search and the active list.
class ConversationListFilter : public QObject {
    Q_OBJECT
public:
    ConversationListFilter(const ConversationListSources& sources, ConversationRowsModel& rows, QObject* parent = nullptr);

    bool archivedOnly() const { return m_archivedOnly; }
    void setArchivedOnly(bool archived);
    /// The search as typed.
    QString queryText() const { return m_queryText; }
    void setQuery(const QString& text);
    ListFilter filter() const { return m_filter; }
    void setFilter(ListFilter filter);
    const conversation_list::EmptyStateText& empty() const { return m_empty; }

    /// Builds every row again from the sources.
    void rebuild();
    /// Applies a few changed rows of the published list.
    void applyDelta(const ConversationsDelta& delta);
    /// Words the empty state again (the active list changed).
    void updateEmpty();

signals:
    void archivedOnlyChanged();
    void queryChanged();
    void filterChanged();
    void emptyChanged();

private:
    bool showsRow(const Conversation& c, bool hasNicknames) const;
    ConversationTileRow tileRowFor(const Conversation& c, bool hasNicknames) const;
    void followToday();

    const ConversationListSources& m_sources;
    ConversationRowsModel& m_rows;
    bool m_archivedOnly = false;
    QString m_queryText;
    QString m_query;
    ListFilter m_filter = ListFilter::tudo;
    conversation_list::EmptyStateText m_empty;
};
