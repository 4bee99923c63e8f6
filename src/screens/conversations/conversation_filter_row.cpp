/*
 * Builds the chip row and the filters menu from the current filter and custom lists, and applies
 * what the user picks. The filter lives in m_filter and the active list is set through the
 * repository, so a pick can change both: the filter is set and the chips rebuilt first, then the
 * active list is passed on. Menu values are strings that chooseMenuValue routes to chooseFilter
 * and chooseList.
 */
#include "screens/conversations/conversation_filter_row.h"

#include "features/conversations/data/conversations_repository.h"
#include "screens/conversations/conversation_list_filter.h"
#include "screens/conversations/conversation_list_sources.h"

using namespace conversation_list;

namespace {

QVariantMap filterRowChip(const QString& kind, const QString& label, bool selected)
{
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("label"), label}, {QStringLiteral("selected"), selected}};
}

} // namespace

ConversationFilterRow::ConversationFilterRow(ConversationListSources& sources, ConversationListFilter& filter,
                                             QObject* parent)
    : QObject(parent)
    , m_sources(sources)
    , m_filter(filter)
{
}

void ConversationFilterRow::rebuild()
{
    const std::optional<qint64> active = m_sources.activeListId();
    QVariantList chips;
    for (ListFilter f : {ListFilter::tudo, ListFilter::naoLidas, ListFilter::grupos, ListFilter::favoritos}) {
        QVariantMap chip = filterRowChip(QStringLiteral("filter"), filterLabel(f), filterChipSelected(f, m_filter.filter(), active));
        chip.insert(QStringLiteral("value"), filterName(f));
        chips.append(chip);
    }
    const QList<CustomList>& lists = m_sources.lists();
    if (!lists.isEmpty()) {
        chips.append(filterRowChip(QStringLiteral("separator"), {}, false));
        for (const CustomList& list : lists) {
            // With no active list this comparison is false for each list, so no list chip is
            // selected.
            QVariantMap chip = filterRowChip(QStringLiteral("list"), listChipLabel(list), active == list.id());
            chip.insert(QStringLiteral("listId"), list.id());
            chips.append(chip);
        }
    }
    if (active)
        chips.append(filterRowChip(QStringLiteral("clear"), QStringLiteral("Limpar pasta"), false));
    // Equal chips emit nothing, so a rebuild without changes does not disturb the view.
    if (chips == m_chips)
        return;
    m_chips = chips;
    emit chipsChanged();
}

void ConversationFilterRow::setActiveList(std::optional<qint64> listId)
{
    if (const std::shared_ptr<ConversationsRepository>& repository = m_sources.repository())
        repository->setActiveCustomListId(listId);
}

void ConversationFilterRow::chooseFilter(const QString& name)
{
    // An unknown name changes nothing, not even the active list.
    const std::optional<ListFilter> filter = filterFromName(name);
    if (!filter)
        return;
    m_filter.setFilter(*filter);
    // Comes after setFilter because the chips read the filter from m_filter.
    rebuild();
    setActiveList(std::nullopt);
}

void ConversationFilterRow::chooseList(qint64 listId)
{
    m_filter.setFilter(ListFilter::tudo);
    rebuild();
    // Choosing the active list again clears it: with list 7 active, 7 gives no list and 9 gives
    // list 9.
    setActiveList(m_sources.activeListId() == listId ? std::nullopt : std::optional<qint64>(listId));
}

void ConversationFilterRow::clearList()
{
    setActiveList(std::nullopt);
}

QVariantList ConversationFilterRow::filtersMenu() const
{
    QVariantList out;
    for (const FilterMenuEntry& e : filtersMenuEntries(m_sources.lists(), m_sources.activeListId()))
        out.append(QVariantMap{{QStringLiteral("kind"), e.kind},
                               {QStringLiteral("value"), e.value},
                               {QStringLiteral("label"), e.label},
                               {QStringLiteral("icon"), e.icon},
                               {QStringLiteral("checked"), e.checked}});
    return out;
}

QString ConversationFilterRow::chooseMenuValue(const QString& value)
{
    if (value.startsWith(QLatin1StringView("filter:"))) {
        // Drops the 7 characters of "filter:", leaving the name that filterFromName looks up.
        chooseFilter(value.mid(7));
    } else if (value.startsWith(QLatin1StringView("list:"))) {
        bool ok = false;
        // A tail that is not a number is ignored: "list:12" chooses list 12, "list:x" does
        // nothing.
        const qint64 id = value.mid(5).toLongLong(&ok);
        if (ok)
            chooseList(id);
    } else if (value == u"action:newList") {
        // The two actions are handed back by name for the caller to carry out; other values return
        // an empty string.
        return QStringLiteral("newList");
    } else if (value == u"action:manageLists") {
        return QStringLiteral("manageLists");
    }
    return {};
}
