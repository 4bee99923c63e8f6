#include "screens/conversations/conversation_list_view_model.h"

#include "core/errors/network_failure.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/time/clock.h"
#include "core/time/clock_provider.h"
#include "features/contacts/data/contact_nicknames_notifier.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/domain/sidebar_action_exception.h"

#include <QDateTime>

using namespace conversation_list;

namespace {

QString quotedListTitle(const QString& title)
{
    return QLatin1Char('"') + title + QLatin1Char('"');
}

QVariantMap listChip(const QString& kind, const QString& label, bool selected)
{
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("label"), label}, {QStringLiteral("selected"), selected}};
}

} // namespace

ConversationListViewModel::ConversationListViewModel(QObject* parent)
    : QObject(parent)
{
}

ConversationListViewModel::~ConversationListViewModel()
{
    unbind();
}

void ConversationListViewModel::componentComplete()
{
    if (!m_container)
        attach(QmlServices::container(this));
}

void ConversationListViewModel::attach(ProviderContainer* container)
{
    unbind();
    m_container = container;
    if (!container)
        return;
    connect(container, &ProviderContainer::invalidated, this, [this](const QString& key) {
        static const QSet<QString> followed{conversationsRepositoryProvider.key(), conversationsStreamProvider.key(),
                                            customListsStreamProvider.key(), activeCustomListIdProvider.key(),
                                            unreadMentionConversationIdsProvider.key(), contactNicknamesProvider.key()};
        if (!followed.contains(key) || m_rebindQueued)
            return;
        m_rebindQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_rebindQueued = false;
                unbind();
                bind();
            },
            Qt::QueuedConnection);
    });
    bind();
}

void ConversationListViewModel::bind()
{
    ProviderContainer* container = m_container;
    if (!container)
        return;
    try {
        m_clock = container->read(clockProvider);
        m_repository = container->read(conversationsRepositoryProvider);
        m_listsStream = container->read(customListsStreamProvider);
        m_activeStream = container->read(activeCustomListIdProvider);
        m_mentions = container->read(unreadMentionConversationIdsProvider);
        m_nicknames = container->read(contactNicknamesProvider);
        m_stream = container->read(conversationsStreamProvider);
    } catch (...) {
        appLog().w(QStringLiteral("[conversas] lista sem os dados da barra lateral"), std::current_exception());
        unbind();
        return;
    }

    m_lists = m_listsStream->lists();
    m_activeListId = m_activeStream->value();
    m_conversations = m_stream->conversations();
    m_connections << connect(m_listsStream.get(), &CustomListsStream::listsChanged, this, [this](const QList<CustomList>& lists) {
        m_lists = lists;
        emit listsChanged();
        rebuildChips();
    });
    m_connections << connect(m_activeStream.get(), &ActiveCustomListIdStream::valueChanged, this,
                             [this](std::optional<qint64> id) {
                                 m_activeListId = id;
                                 emit listsChanged();
                                 rebuildChips();
                                 updateEmpty();
                             });
    m_mentionIds = m_mentions->ids();
    m_connections << connect(m_mentions.get(), &UnreadMentionConversationIds::idsChanged, this,
                             [this](const QSet<qint64>& ids) {
                                 // The first answer of the cache is most often the set already known.
                                 if (ids == m_mentionIds)
                                     return;
                                 m_mentionIds = ids;
                                 rebuildRows();
                             });
    m_connections << connect(m_nicknames.get(), &ContactNicknamesNotifier::changed, this, [this] { rebuildRows(); });
    m_connections << connect(m_stream.get(), &ConversationsStream::failed, this,
                             [this](const QString& failure) {
                                 setFailure(sanitizeForText(failure));
                                 setLoading(false);
                             });
    // Listening starts a refresh of the sidebar. Loading ends with the first read of the
    // cache, an empty sidebar too, whether the refresh reaches the server or not.
    m_connections << connect(m_stream.get(), &ConversationsStream::conversationsUpdated, this,
                             [this](const QList<Conversation>& conversations, const ConversationsDelta& delta) {
                                 m_conversations = conversations;
                                 if (m_stream->hasValue()) {
                                     setFailure(std::nullopt);
                                     setLoading(false);
                                 }
                                 if (delta.whole)
                                     rebuildRows();
                                 else
                                     applyDelta(delta);
                             });
    const std::optional<QString> failure = m_stream->failure();
    setFailure(failure ? std::optional<QString>(sanitizeForText(*failure)) : std::nullopt);
    setLoading(!m_stream->hasValue() && !failure);
    emit listsChanged();
    rebuildChips();
    rebuildRows();
}

void ConversationListViewModel::unbind()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_stream.reset();
    m_listsStream.reset();
    m_activeStream.reset();
    m_mentions.reset();
    m_nicknames.reset();
    m_repository.reset();
}

void ConversationListViewModel::setArchivedOnly(bool archived)
{
    if (archived == m_archivedOnly)
        return;
    m_archivedOnly = archived;
    emit archivedOnlyChanged();
    rebuildRows();
}

void ConversationListViewModel::setQuery(const QString& text)
{
    if (text == m_queryText)
        return;
    m_queryText = text;
    emit queryChanged();
    const QString query = normalizedQuery(text);
    if (query == m_query)
        return;
    m_query = query;
    rebuildRows();
}

QString ConversationListViewModel::activeListTitle() const
{
    if (!m_activeListId)
        return {};
    const std::optional<CustomList> list = listById(*m_activeListId);
    return list ? list->title() : QString();
}

QVariantList ConversationListViewModel::customListsForView() const
{
    QVariantList out;
    for (const CustomList& list : m_lists)
        out.append(QVariantMap{{QStringLiteral("listId"), list.id()}, {QStringLiteral("title"), list.title()}});
    return out;
}

QString ConversationListViewModel::nicknameOf(const Conversation& c) const
{
    if (!m_nicknames || !c.peer || c.peer->isEmpty())
        return {};
    const std::optional<ContactNickname> entry = m_nicknames->forUsername(*c.peer);
    return entry ? entry->nickname : QString();
}

std::optional<QString> ConversationListViewModel::displayOverrideOf(const Conversation& c) const
{
    if (!m_nicknames || !c.peer || c.peer->isEmpty())
        return std::nullopt;
    const std::optional<ContactNickname> entry = m_nicknames->forUsername(*c.peer);
    return entry ? entry->displayOverride() : std::nullopt;
}

bool ConversationListViewModel::showsRow(const Conversation& c, bool hasNicknames) const
{
    if (m_archivedOnly != c.isArchived)
        return false;
    if (m_archivedOnly)
        return true;
    if (!passesFilter(c, m_filter))
        return false;
    return m_query.isEmpty() || matchesQuery(c, m_query, hasNicknames ? nicknameOf(c) : QString());
}

ConversationTileRow ConversationListViewModel::tileRowFor(const Conversation& c, bool hasNicknames) const
{
    ConversationTileRow row;
    row.conversation = c;
    const std::optional<QString> shown = hasNicknames ? displayOverrideOf(c) : std::nullopt;
    row.name = sanitizeForText(shown.value_or(c.title));
    row.avatarName = sanitizeForText(c.title);
    row.preview = sanitizeForText(c.lastPreview);
    const bool mentioned = c.unreadCount >= 1 && m_mentions && m_mentions->ids().contains(c.id);
    row.badge = unreadBadgeFor(c, mentioned);
    return row;
}

void ConversationListViewModel::followToday()
{
    if (m_clock)
        m_rows.setToday(QDateTime::fromMSecsSinceEpoch(m_clock->nowMicros() / 1000).date());
}

void ConversationListViewModel::rebuildRows()
{
    const bool hasNicknames = m_nicknames && !m_nicknames->nicknames().isEmpty();
    QList<ConversationTileRow> next;
    next.reserve(m_conversations.size());
    for (const Conversation& c : std::as_const(m_conversations))
        if (showsRow(c, hasNicknames))
            next.append(tileRowFor(c, hasNicknames));
    followToday();
    m_rows.apply(next);
    updateEmpty();
}

void ConversationListViewModel::applyDelta(const ConversationsDelta& delta)
{
    const bool hasNicknames = m_nicknames && !m_nicknames->nicknames().isEmpty();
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

void ConversationListViewModel::rebuildChips()
{
    QVariantList chips;
    for (ListFilter f : {ListFilter::tudo, ListFilter::naoLidas, ListFilter::grupos, ListFilter::favoritos}) {
        QVariantMap chip = listChip(QStringLiteral("filter"), filterLabel(f), filterChipSelected(f, m_filter, m_activeListId));
        chip.insert(QStringLiteral("value"), conversation_list::filterName(f));
        chips.append(chip);
    }
    if (!m_lists.isEmpty()) {
        chips.append(listChip(QStringLiteral("separator"), {}, false));
        for (const CustomList& list : std::as_const(m_lists)) {
            QVariantMap chip = listChip(QStringLiteral("list"), listChipLabel(list), m_activeListId == list.id());
            chip.insert(QStringLiteral("listId"), list.id());
            chips.append(chip);
        }
    }
    if (m_activeListId)
        chips.append(listChip(QStringLiteral("clear"), QStringLiteral("Limpar pasta"), false));
    if (chips == m_chips)
        return;
    m_chips = chips;
    emit chipsChanged();
}

void ConversationListViewModel::updateEmpty()
{
    const EmptyStateText empty = emptyStateFor(m_query.isEmpty(), m_activeListId.has_value());
    if (empty.icon == m_empty.icon && empty.title == m_empty.title && empty.subtitle == m_empty.subtitle)
        return;
    m_empty = empty;
    emit emptyChanged();
}

void ConversationListViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ConversationListViewModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ConversationListViewModel::setFailure(std::optional<QString> failure)
{
    if (failure == m_failure)
        return;
    m_failure = std::move(failure);
    emit failureChanged();
}

std::optional<Conversation> ConversationListViewModel::conversationById(qint64 id) const
{
    for (const Conversation& c : m_conversations)
        if (c.id == id)
            return c;
    return std::nullopt;
}

std::optional<CustomList> ConversationListViewModel::listById(qint64 id) const
{
    for (const CustomList& list : m_lists)
        if (list.id() == id)
            return list;
    return std::nullopt;
}

// --- The filter row -----------------------------------------------------------------------

void ConversationListViewModel::chooseFilter(const QString& name)
{
    const std::optional<ListFilter> filter = filterFromName(name);
    if (!filter)
        return;
    if (*filter != m_filter) {
        m_filter = *filter;
        emit filterChanged();
        rebuildRows();
    }
    rebuildChips();
    if (m_repository)
        m_repository->setActiveCustomListId(std::nullopt);
}

void ConversationListViewModel::chooseList(qint64 listId)
{
    if (m_filter != ListFilter::tudo) {
        m_filter = ListFilter::tudo;
        emit filterChanged();
        rebuildRows();
    }
    rebuildChips();
    if (m_repository)
        m_repository->setActiveCustomListId(m_activeListId == listId ? std::nullopt : std::optional<qint64>(listId));
}

void ConversationListViewModel::clearList()
{
    if (m_repository)
        m_repository->setActiveCustomListId(std::nullopt);
}

QVariantList ConversationListViewModel::filtersMenu() const
{
    QVariantList out;
    for (const FilterMenuEntry& e : filtersMenuEntries(m_lists, m_activeListId))
        out.append(QVariantMap{{QStringLiteral("kind"), e.kind},
                               {QStringLiteral("value"), e.value},
                               {QStringLiteral("label"), e.label},
                               {QStringLiteral("icon"), e.icon},
                               {QStringLiteral("checked"), e.checked}});
    return out;
}

QString ConversationListViewModel::chooseMenuValue(const QString& value)
{
    if (value.startsWith(QLatin1StringView("filter:"))) {
        chooseFilter(value.mid(7));
    } else if (value.startsWith(QLatin1StringView("list:"))) {
        bool ok = false;
        const qint64 id = value.mid(5).toLongLong(&ok);
        if (ok)
            chooseList(id);
    } else if (value == u"action:newList") {
        return QStringLiteral("newList");
    } else if (value == u"action:manageLists") {
        return QStringLiteral("manageLists");
    }
    return {};
}

// --- Pull to refresh ----------------------------------------------------------------------

void ConversationListViewModel::refresh()
{
    if (!m_repository || m_refreshing)
        return;
    runRefresh();
}

void ConversationListViewModel::retry()
{
    // Every follower of the stream, this one included, binds again to a new stream.
    if (m_container)
        m_container->invalidate(conversationsStreamProvider);
}

QCoro::Task<> ConversationListViewModel::runRefresh()
{
    QPointer<ConversationListViewModel> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_repository;
    m_refreshing = true;
    emit refreshingChanged();
    QString failure;
    try {
        auto refreshing = repository->refresh();
        co_await refreshing;
    } catch (...) {
        failure = describeRefreshFailure(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_refreshing = false;
    emit self->refreshingChanged();
    if (!failure.isEmpty())
        emit self->notice(failure);
}

// --- A row --------------------------------------------------------------------------------

QVariantList ConversationListViewModel::sheetEntries(qint64 conversationId) const
{
    const std::optional<Conversation> c = conversationById(conversationId);
    QVariantList out;
    if (!c)
        return out;
    for (const SheetEntry& e : conversation_list::sheetEntries(*c, m_activeListId, m_lists))
        out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("entry")},
                               {QStringLiteral("key"), e.key},
                               {QStringLiteral("value"), e.key},
                               {QStringLiteral("label"), e.label},
                               {QStringLiteral("icon"), e.icon}});
    return out;
}

void ConversationListViewModel::runAction(qint64 conversationId, const QString& key)
{
    const std::optional<Conversation> c = conversationById(conversationId);
    if (!c || !m_repository || key == u"listas")
        return;
    runSidebarAction(*c, key, m_activeListId);
}

QCoro::Task<> ConversationListViewModel::runSidebarAction(Conversation conversation, QString key,
                                                          std::optional<qint64> listId)
{
    QPointer<ConversationListViewModel> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_repository;
    QString failure;
    try {
        auto action = repository->performSidebarAction(conversation, key, listId);
        co_await action;
    } catch (...) {
        failure = QStringLiteral("Não foi possível concluir: ") + failureText(std::current_exception());
    }
    if (self && !failure.isEmpty())
        emit self->notice(failure);
}

QVariantList ConversationListViewModel::listsMenu(qint64 conversationId) const
{
    const std::optional<Conversation> c = conversationById(conversationId);
    QVariantList out;
    if (!c)
        return out;
    for (const ListaMenuEntry& e : entradasDeListas(*c, m_lists))
        out.append(QVariantMap{{QStringLiteral("listId"), e.listId}, {QStringLiteral("title"), e.title},
                               {QStringLiteral("inList"), e.inList}});
    return out;
}

QVariantList ConversationListViewModel::listsMenuPopup(qint64 conversationId) const
{
    const std::optional<Conversation> c = conversationById(conversationId);
    QVariantList out;
    if (!c)
        return out;
    const QList<ListaMenuEntry> entries = entradasDeListas(*c, m_lists);
    if (entries.isEmpty())
        out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("note")},
                               {QStringLiteral("label"), QStringLiteral("Você ainda não tem listas")}});
    for (const ListaMenuEntry& e : entries)
        out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("entry")},
                               {QStringLiteral("value"), QStringLiteral("list:%1:%2").arg(e.listId).arg(e.inList ? 1 : 0)},
                               {QStringLiteral("label"), e.title},
                               {QStringLiteral("checkbox"), true},
                               {QStringLiteral("checked"), e.inList}});
    out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("divider")}});
    out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("entry")},
                           {QStringLiteral("value"), QStringLiteral("action:newList")},
                           {QStringLiteral("label"), QStringLiteral("Nova lista")},
                           {QStringLiteral("icon"), QStringLiteral("playlistAdd")}});
    return out;
}

void ConversationListViewModel::toggleList(qint64 conversationId, qint64 listId, bool add)
{
    const std::optional<Conversation> c = conversationById(conversationId);
    if (!c || !m_repository)
        return;
    runToggle(*c, listId, add);
}

QCoro::Task<> ConversationListViewModel::runToggle(Conversation conversation, qint64 listId, bool add)
{
    QPointer<ConversationListViewModel> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_repository;
    QString failure;
    if (add) {
        try {
            auto adding = repository->addItemsToCustomList(listId, {conversation.targetKey()});
            const AddItemsResult result = co_await adding;
            if (!result.failures.isEmpty())
                failure = result.failures.first().message;
        } catch (...) {
            failure = failureTextWithoutPrefix(std::current_exception());
        }
    } else {
        try {
            auto removing = repository->performSidebarAction(conversation, QStringLiteral("custom_list_remove_item"), listId);
            co_await removing;
        } catch (const SidebarActionException& refused) {
            failure = refused.message();
        } catch (...) {
            failure = QStringLiteral("Falha de conexão.");
        }
    }
    if (self && !failure.isEmpty())
        emit self->notice(failure);
}

void ConversationListViewModel::createListFor(qint64 conversationId, const QString& name)
{
    const std::optional<Conversation> c = conversationById(conversationId);
    const std::optional<QString> title = newListName(name);
    if (!c || !title || !m_repository)
        return;
    runCreateFor(*c, *title);
}

QCoro::Task<> ConversationListViewModel::runCreateFor(Conversation conversation, QString name)
{
    QPointer<ConversationListViewModel> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_repository;
    std::optional<CustomList> created;
    try {
        auto creating = repository->createCustomList(name);
        created = co_await creating;
    } catch (...) {
        const QString failure = QStringLiteral("Não foi possível criar: ") + failureText(std::current_exception());
        if (self)
            emit self->notice(failure);
        co_return;
    }
    if (!created) {
        if (self)
            emit self->notice(QStringLiteral("Lista ") + quotedListTitle(name) + QStringLiteral(" criada."));
        co_return;
    }
    const CustomList list = *created;
    auto adding = repository->addItemsToCustomList(list.id(), {conversation.targetKey()});
    const AddItemsResult result = co_await adding;
    if (!self)
        co_return;
    if (result.failures.isEmpty())
        emit self->notice(QStringLiteral("Lista ") + quotedListTitle(list.title()) + QStringLiteral(" criada."));
    else
        emit self->notice(QStringLiteral("Lista ") + quotedListTitle(list.title())
                          + QStringLiteral(" criada, mas não foi possível adicionar esta conversa: ")
                          + result.failures.first().message);
}

// --- Custom-list flows --------------------------------------------------------------------

void ConversationListViewModel::createList(const QString& name)
{
    const std::optional<QString> title = newListName(name);
    if (!title || !m_repository)
        return;
    runCreate(*title);
}

QCoro::Task<> ConversationListViewModel::runCreate(QString name)
{
    QPointer<ConversationListViewModel> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_repository;
    QString text = QStringLiteral("Lista ") + quotedListTitle(name) + QStringLiteral(" criada.");
    try {
        auto creating = repository->createCustomList(name);
        co_await creating;
    } catch (...) {
        text = QStringLiteral("Não foi possível criar: ") + failureText(std::current_exception());
    }
    if (self)
        emit self->notice(text);
}

void ConversationListViewModel::deleteList(qint64 listId)
{
    if (m_repository)
        runDelete(listId);
}

QCoro::Task<> ConversationListViewModel::runDelete(qint64 listId)
{
    QPointer<ConversationListViewModel> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_repository;
    QString failure;
    try {
        auto deleting = repository->deleteCustomList(listId);
        co_await deleting;
    } catch (...) {
        failure = QStringLiteral("Não foi possível apagar: ") + failureText(std::current_exception());
    }
    if (self && !failure.isEmpty())
        emit self->notice(failure);
}

QVariantMap ConversationListViewModel::beginAddToList(qint64 listId)
{
    if (m_busy || !m_repository)
        return {};
    setBusy(true);
    const std::optional<CustomList> list = listById(listId);
    if (!list) {
        setBusy(false);
        return {};
    }
    QVariantList candidates;
    for (const Conversation& c : m_repository->allConversations()) {
        const QString key = c.targetKey();
        if (list->items().contains(key))
            continue;
        const std::optional<QString> override = displayOverrideOf(c);
        const QString label = (c.peer && !c.peer->isEmpty() && override) ? *override : c.title;
        candidates.append(QVariantMap{{QStringLiteral("key"), key},
                                      {QStringLiteral("label"), sanitizeForText(label)},
                                      {QStringLiteral("peer"), c.peer.value_or(QString())},
                                      {QStringLiteral("title"), sanitizeForText(c.title)},
                                      {QStringLiteral("avatarUrl"), c.avatarUrl.value_or(QString())}});
    }
    return {{QStringLiteral("listId"), listId},
            {QStringLiteral("title"), sanitizeForText(list->title())},
            {QStringLiteral("candidates"), candidates}};
}

void ConversationListViewModel::finishAddToList(qint64 listId, const QStringList& keys)
{
    const std::optional<CustomList> list = listById(listId);
    if (keys.isEmpty() || !list || !m_repository) {
        setBusy(false);
        return;
    }
    QHash<QString, QString> labels;
    for (const Conversation& c : m_repository->allConversations()) {
        const std::optional<QString> override = displayOverrideOf(c);
        labels.insert(c.targetKey(), (c.peer && !c.peer->isEmpty() && override) ? *override : c.title);
    }
    runAdd(listId, list->title(), keys, labels);
}

QCoro::Task<> ConversationListViewModel::runAdd(qint64 listId, QString title, QStringList keys,
                                                QHash<QString, QString> labels)
{
    QPointer<ConversationListViewModel> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_repository;
    try {
        auto adding = repository->addItemsToCustomList(listId, keys);
        const AddItemsResult result = co_await adding;
        if (!self)
            co_return;
        emit self->notice(addResultMessage(result, title, labels));
    } catch (...) {
        // The repository reports every refused key in its result; anything else ends the
        // flow without a message.
        appLog().w(QStringLiteral("[conversas] adicionar conversas à lista falhou"), std::current_exception());
    }
    if (self)
        self->setBusy(false);
}
