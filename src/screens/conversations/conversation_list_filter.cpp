#include "screens/conversations/conversation_list_filter.h"

#include "core/text/sanitize.h"
#include "core/time/clock.h"
#include "screens/conversations/conversation_list_sources.h"
#include "screens/conversations/conversation_rows_model.h"

#include <QDateTime>

ConversationListFilter::ConversationListFilter(const ConversationListSources& sources, ConversationRowsModel& rows,
                                               QObject* parent)
    : QObject(parent)
    , m_sources(sources)
    , m_rows(rows)
{
}

void ConversationListFilter::setArchivedOnly(bool archived)
{
    if (archived == m_archivedOnly)
        return;
    m_archivedOnly = archived;
    emit archivedOnlyChanged();
    rebuild();
}

void ConversationListFilter::setQuery(const QString& text)
{
    if (text == m_queryText)
        return;
    m_queryText = text;
    emit queryChanged();
    const QString query = conversation_list::normalizedQuery(text);
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

void ConversationListFilter::setFilter(ListFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
    rebuild();
}

bool ConversationListFilter::showsRow(const Conversation& c, bool hasNicknames) const
{
    if (m_archivedOnly != c.isArchived)
        return false;
    if (m_archivedOnly)
        return true;
    if (!conversation_list::passesFilter(c, m_filter))
        return false;
    return m_query.isEmpty()
        || conversation_list::matchesQuery(c, m_query, hasNicknames ? m_sources.nicknameOf(c) : QString());
}

ConversationTileRow ConversationListFilter::tileRowFor(const Conversation& c, bool hasNicknames) const
{
    ConversationTileRow row;
    row.conversation = c;
    const std::optional<QString> shown = hasNicknames ? m_sources.displayOverrideOf(c) : std::nullopt;
    row.name = sanitizeForText(shown.value_or(c.title));
    row.avatarName = sanitizeForText(c.title);
    row.preview = sanitizeForText(c.lastPreview);
    const bool mentioned = c.unreadCount >= 1 && m_sources.hasUnreadMention(c.id);
    row.badge = conversation_list::unreadBadgeFor(c, mentioned);
    return row;
}

void ConversationListFilter::followToday()
{
    if (const std::shared_ptr<Clock>& clock = m_sources.clock())
        m_rows.setToday(QDateTime::fromMSecsSinceEpoch(clock->nowMicros() / 1000).date());
}

void ConversationListFilter::rebuild()
{
    const bool hasNicknames = m_sources.hasNicknames();
    const QList<Conversation>& conversations = m_sources.conversations();
    QList<ConversationTileRow> next;
    next.reserve(conversations.size());
    for (const Conversation& c : conversations)
        if (showsRow(c, hasNicknames))
            next.append(tileRowFor(c, hasNicknames));
    followToday();
    m_rows.apply(next);
    updateEmpty();
}

void ConversationListFilter::applyDelta(const ConversationsDelta& delta)
{
    const bool hasNicknames = m_sources.hasNicknames();
    followToday();
    for (qint64 id : delta.removed)
        m_rows.remove(id);
    for (const Conversation& c : delta.upserted) {
        if (showsRow(c, hasNicknames))
            m_rows.place(tileRowFor(c, hasNicknames));
        else
            m_rows.remove(c.id);
    }
    updateEmpty();
}

void ConversationListFilter::updateEmpty()
{
    const conversation_list::EmptyStateText empty =
        conversation_list::emptyStateFor(m_query.isEmpty(), m_sources.activeListId().has_value());
    if (empty.icon == m_empty.icon && empty.title == m_empty.title && empty.subtitle == m_empty.subtitle)
        return;
    m_empty = empty;
    emit emptyChanged();
}
