/*
 * Ties the parts of the conversation list together and shows them to QML as one object. Data flows
 * one way: the sources report what changed, the handlers in the constructor pass it to the filter
 * and the filter row, and each part's change signals are emitted again as the view model's own.
 * User calls go the other way, straight to the part that does the work. Nothing is followed until
 * attach() is given a container, by the caller or by componentComplete().
 */
#include "screens/conversations/conversation_list_view_model.h"

#include "core/providers/qml_services.h"

// The parts take references to one another, so they are initialised in declaration order, sources
// and rows ahead of the rest. Destruction runs in reverse, which keeps those references valid
// until the last part using them is gone.
ConversationListViewModel::ConversationListViewModel(QObject* parent)
    : QObject(parent)
    , m_filter(m_sources, m_rows)
    , m_filterRow(m_sources, m_filter)
    , m_rowActions(m_sources)
    , m_flows(m_sources)
    , m_refresh(m_sources)
{
    // After a new binding no earlier value can be relied on and there is no delta to apply, so the
    // list properties, the chips and the rows are all worked out afresh.
    connect(&m_sources, &ConversationListSources::bound, this, [this] {
        emit listsChanged();
        m_filterRow.rebuild();
        m_filter.rebuild();
    });
    // A delta marked whole does not describe single rows, so it needs the full rebuild; otherwise
    // only the rows it names are touched.
    connect(&m_sources, &ConversationListSources::conversationsUpdated, this, [this](const ConversationsDelta& delta) {
        if (delta.whole)
            m_filter.rebuild();
        else
            m_filter.applyDelta(delta);
    });
    // A changed nickname can alter both a row's name and whether it matches the search, and the
    // signal does not say which rows are affected, hence the full rebuild.
    connect(&m_sources, &ConversationListSources::rowsStale, &m_filter, &ConversationListFilter::rebuild);
    connect(&m_sources, &ConversationListSources::listsChanged, this, [this] {
        emit listsChanged();
        m_filterRow.rebuild();
    });
    // listActive, activeListId and activeListTitle all use listsChanged as their notifier, so a
    // switch of list has to emit it too, or QML bindings would keep the old list. Of the filter,
    // only the empty state is worked out again here; the rows are not rebuilt.
    connect(&m_sources, &ConversationListSources::activeListChanged, this, [this] {
        emit listsChanged();
        m_filterRow.rebuild();
        m_filter.updateEmpty();
    });
    // From here on signals are passed through unchanged. The getters read the value from the part
    // itself, so a part must store its new value before it emits.
    connect(&m_sources, &ConversationListSources::loadingChanged, this, &ConversationListViewModel::loadingChanged);
    connect(&m_sources, &ConversationListSources::failureChanged, this, &ConversationListViewModel::failureChanged);
    connect(&m_filter, &ConversationListFilter::archivedOnlyChanged, this, &ConversationListViewModel::archivedOnlyChanged);
    connect(&m_filter, &ConversationListFilter::queryChanged, this, &ConversationListViewModel::queryChanged);
    connect(&m_filter, &ConversationListFilter::filterChanged, this, &ConversationListViewModel::filterChanged);
    connect(&m_filter, &ConversationListFilter::emptyChanged, this, &ConversationListViewModel::emptyChanged);
    connect(&m_filterRow, &ConversationFilterRow::chipsChanged, this, &ConversationListViewModel::chipsChanged);
    connect(&m_rowActions, &ConversationRowActions::notice, this, &ConversationListViewModel::notice);
    connect(&m_flows, &CustomListFlows::busyChanged, this, &ConversationListViewModel::busyChanged);
    connect(&m_flows, &CustomListFlows::notice, this, &ConversationListViewModel::notice);
    connect(&m_refresh, &ConversationListRefresh::refreshingChanged, this, &ConversationListViewModel::refreshingChanged);
    connect(&m_refresh, &ConversationListRefresh::notice, this, &ConversationListViewModel::notice);
}

ConversationListViewModel::~ConversationListViewModel() = default;

void ConversationListViewModel::componentComplete()
{
    // QML calls this once the initial properties are set, so a value such as archivedOnly is
    // already in place when the first data is read. A container attached earlier by hand is kept.
    if (!m_attached)
        attach(QmlServices::container(this));
}

void ConversationListViewModel::attach(ProviderContainer* container)
{
    // Attaching null counts as not attached, so a later componentComplete() still looks up the
    // engine's container.
    m_attached = container != nullptr;
    m_sources.attach(container);
}

QString ConversationListViewModel::activeListTitle() const
{
    const std::optional<qint64> active = m_sources.activeListId();
    if (!active)
        return {};
    // The active id and the lists come from separate streams, so the id may name a list that is
    // not among the known ones; the title is then empty although listActive is true.
    const std::optional<CustomList> list = m_sources.listById(*active);
    return list ? list->title() : QString();
}

QVariantList ConversationListViewModel::customListsForView() const
{
    QVariantList out;
    for (const CustomList& list : m_sources.lists())
        out.append(QVariantMap{{QStringLiteral("listId"), list.id()}, {QStringLiteral("title"), list.title()}});
    return out;
}

// --- The filter row -----------------------------------------------------------------------

void ConversationListViewModel::chooseFilter(const QString& name)
{
    m_filterRow.chooseFilter(name);
}

void ConversationListViewModel::chooseList(qint64 listId)
{
    m_filterRow.chooseList(listId);
}

void ConversationListViewModel::clearList()
{
    m_filterRow.clearList();
}

QVariantList ConversationListViewModel::filtersMenu() const
{
    return m_filterRow.filtersMenu();
}

QString ConversationListViewModel::chooseMenuValue(const QString& value)
{
    return m_filterRow.chooseMenuValue(value);
}

// --- Pull to refresh ----------------------------------------------------------------------

void ConversationListViewModel::refresh()
{
    m_refresh.refresh();
}

void ConversationListViewModel::retry()
{
    m_sources.retry();
}

// --- A row --------------------------------------------------------------------------------

QVariantList ConversationListViewModel::sheetEntries(qint64 conversationId) const
{
    return m_rowActions.sheetEntries(conversationId);
}

void ConversationListViewModel::runAction(qint64 conversationId, const QString& key)
{
    m_rowActions.runAction(conversationId, key);
}

QVariantList ConversationListViewModel::listsMenu(qint64 conversationId) const
{
    return m_rowActions.listsMenu(conversationId);
}

QVariantList ConversationListViewModel::listsMenuPopup(qint64 conversationId) const
{
    return m_rowActions.listsMenuPopup(conversationId);
}

void ConversationListViewModel::toggleList(qint64 conversationId, qint64 listId, bool add)
{
    m_rowActions.toggleList(conversationId, listId, add);
}

void ConversationListViewModel::createListFor(qint64 conversationId, const QString& name)
{
    m_rowActions.createListFor(conversationId, name);
}

// --- Custom-list flows --------------------------------------------------------------------

void ConversationListViewModel::createList(const QString& name)
{
    m_flows.createList(name);
}

void ConversationListViewModel::deleteList(qint64 listId)
{
    m_flows.deleteList(listId);
}

// A non-empty result means busy is now set, so the view has to follow it with finishAddToList(),
// passing no keys when the user chose nothing.
QVariantMap ConversationListViewModel::beginAddToList(qint64 listId)
{
    return m_flows.beginAddToList(listId);
}

void ConversationListViewModel::finishAddToList(qint64 listId, const QStringList& keys)
{
    m_flows.finishAddToList(listId, keys);
}
