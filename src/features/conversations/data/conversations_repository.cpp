/*
 * Keeps the server's sidebar, the cache and the published list in step by wiring separate parts
 * together and handing most calls on to them. Server rows are normalized and written to the cache;
 * the rows model reports what changed there, overrides the cache has caught up with are dropped,
 * and the publisher then sends out the list. The parts share raw pointers owned here, so each
 * coroutine first takes a strong reference to the repository. Once dispose has set m_closed,
 * refresh and applyIncomingMessage start no further cache write.
 */
#include "features/conversations/data/conversations_repository.h"

#include "core/json/json_read.h"
#include "core/logger/app_logger.h"
#include "data/local/app_database.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/conversations/data/conv_meta.h"
#include "features/conversations/data/conversation_read_marker.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/custom_list_requests.h"
#include "features/conversations/data/sidebar_actions.h"
#include "features/conversations/data/sidebar_custom_lists.h"
#include "features/conversations/data/sidebar_flag_overrides.h"
#include "features/conversations/data/sidebar_list_publisher.h"
#include "features/conversations/data/sidebar_peers.h"
#include "features/conversations/data/sidebar_rows_model.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>

// Every operation below holds the repository (`self`) until it ends: its parts live as long
// as the repository, so they keep plain pointers to one another.

ConversationsRepository::ConversationsRepository(std::shared_ptr<ConversationsApi> api, QString me,
                                                 std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_me(std::move(me))
    , m_db(std::move(db))
    , m_normalizer(m_api->baseUrl())
{
    // A bare pointer is enough: the parts that store this callback are members of the repository,
    // and a shared_ptr kept in them would be a cycle that never frees it.
    const auto refresh = [this] { return this->refresh(); };

    // These four are built first because the parts below take raw pointers to them.
    m_peers = std::make_unique<SidebarPeers>(m_db, m_me);
    m_overrides = std::make_unique<SidebarFlagOverrides>();
    m_lists = std::make_unique<SidebarCustomLists>();
    m_rows = std::make_unique<SidebarRowsModel>(m_db);

    SidebarListPublisher::Parts list;
    list.rows = m_rows.get();
    list.overrides = m_overrides.get();
    list.peers = m_peers.get();
    list.lists = m_lists.get();
    m_list = std::make_unique<SidebarListPublisher>(list);

    SidebarActions::Parts actions;
    actions.api = m_api;
    actions.overrides = m_overrides.get();
    actions.list = m_list.get();
    actions.refresh = refresh;
    m_actions = std::make_unique<SidebarActions>(std::move(actions));

    ConversationReadMarker::Parts reading;
    reading.api = m_api;
    reading.db = m_db;
    reading.overrides = m_overrides.get();
    reading.rows = m_rows.get();
    reading.peers = m_peers.get();
    reading.list = m_list.get();
    m_readMarker = std::make_unique<ConversationReadMarker>(std::move(reading));

    CustomListRequests::Parts requests;
    requests.api = m_api;
    requests.lists = m_lists.get();
    requests.refresh = refresh;
    // Goes through the private setter, which publishes the list again even when no list was
    // active.
    requests.clearActive = [this] { setActiveId(std::nullopt); };
    m_listRequests = std::make_unique<CustomListRequests>(std::move(requests));

    // An optimistic flag the cache now holds too is the cache's again (see SidebarFlagOverrides).
    connect(m_rows.get(), &SidebarRowsModel::rowsReplaced, m_list.get(), [this](bool complete) {
        // The rows were replaced as a whole, so every id the overrides report is checked. Settling
        // comes before publishing so that the new list is built from the settled flags.
        settleOverrides(m_overrides->conversationIds());
        m_list->publishWhole(complete);
    });
    connect(m_rows.get(), &SidebarRowsModel::rowsChanged, m_list.get(), [this](const QList<qint64>& ids) {
        // Only the changed rows can have caught up with their overrides, so the other overrides
        // are left alone.
        settleOverrides(ids);
        m_list->publishIds(ids, false);
    });
    connect(m_rows.get(), &SidebarRowsModel::readFailed, this, &ConversationsRepository::readFailed);
    connect(m_list.get(), &SidebarListPublisher::conversationsUpdated, this, &ConversationsRepository::conversationsUpdated);
    connect(m_list.get(), &SidebarListPublisher::conversationsChanged, this, &ConversationsRepository::conversationsChanged);
    connect(m_list.get(), &SidebarListPublisher::customListsChanged, this, &ConversationsRepository::customListsChanged);
}

// Defined here, where the part types are complete: the header only forward-declares them, and
// unique_ptr cannot delete an incomplete type.
ConversationsRepository::~ConversationsRepository() = default;

std::shared_ptr<ConversationsRepository> ConversationsRepository::keepAlive()
{
    // Gives null, where shared_from_this would throw, when no shared_ptr owns the repository.
    return weak_from_this().lock();
}

void ConversationsRepository::settleOverrides(const QList<qint64>& ids)
{
    // An id without a cached row is skipped and its override stays, since there is nothing to
    // compare it with.
    for (qint64 id : ids)
        if (const ConversationCacheRow* row = m_rows->row(id))
            m_overrides->settle(*row);
}

// ---------------------------------------------------------------------------------------
// The sidebar

QCoro::Task<> ConversationsRepository::refresh()
{
    auto self = keepAlive();
    std::shared_ptr<ConversationsApi> api = m_api;
    std::shared_ptr<AppDatabase> db = m_db;
    try {
        auto fetch = api->fetchSidebar();
        const SidebarSnapshot snapshot = co_await fetch;

        // Flags are gathered here and applied only after the loop. If the write of the third of
        // five rows fails, overrides and custom lists are still as they were, although two rows
        // have already been written.
        QHash<qint64, ConvMeta> fresh;
        for (const QJsonObject& row : snapshot.rows) {
            // Tested for each row because dispose can run while the fetch or a write is awaited.
            // Leaving here also skips the override and list changes below.
            if (m_closed)
                co_return; // the session it was fetched for has ended: nothing is written
            const QVariantMap normalized = m_normalizer.normalizeForCache(row);
            auto write = db->upsertConversation(CacheWriteMaps::conversation(normalized));
            co_await write;
            // The id is read from the normalized row but the peer from the server's own row. A
            // missing or non-numeric id becomes 0.
            const qint64 id = normalized.value(QStringLiteral("id")).toLongLong();
            const QString peer = JsonRead::textOrEmpty(row.value(QLatin1StringView("peer")));
            if (!peer.isEmpty())
                m_peers->remember(id, peer);
            fresh.insert(id, ConversationRowNormalizer::flagsOf(row));
        }

        // The server's flags rule again: every optimistic override is dropped here.
        const QSet<qint64> flagsChanged = m_overrides->replaceAll(std::move(fresh));
        // Both values are taken before setLists replaces the lists, because the comparison below
        // needs the old state.
        const bool activeBefore = m_lists->activeId().has_value();
        const std::optional<QSet<QString>> itemsBefore = m_lists->activeItems();
        m_lists->setLists(snapshot.customLists);
        // The id is cleared on the part directly: this class's setActiveId would publish the whole
        // list here, ahead of the custom lists and of the single publication below.
        if (m_lists->activeId() && !m_lists->activeListKept()) {
            m_lists->setActiveId(std::nullopt);
            if (!m_closed)
                emit activeCustomListIdChanged(std::nullopt);
        }
        m_list->publishCustomLists();
        // If the active list grew from two items to three, conversations without any flag change
        // may now belong in the sidebar, so publishing by id would miss them. With the same items
        // and the same active state, only the conversations whose flags changed need publishing.
        if (activeBefore != m_lists->activeId().has_value() || itemsBefore != m_lists->activeItems())
            m_list->publishWhole(); // the narrowing changed
        else
            m_list->publishIds(flagsChanged.values(), true);
    } catch (...) {
        appLog().w(QStringLiteral("Falha ao atualizar sidebar de conversas"), std::current_exception());
        throw;
    }
}

void ConversationsRepository::setFirstPageReadAhead(std::shared_ptr<SidebarFirstPage> readAhead)
{
    m_rows->setFirstPageReadAhead(std::move(readAhead));
}

QList<Conversation> ConversationsRepository::watch()
{
    m_rows->follow();
    return m_list->shown();
}

bool ConversationsRepository::hasValue() const
{
    return m_rows->hasValue();
}

const std::optional<QString>& ConversationsRepository::readFailure() const
{
    return m_rows->readFailure();
}

QList<Conversation> ConversationsRepository::allConversations() const
{
    return m_list->all();
}

std::optional<Conversation> ConversationsRepository::lookupIgnorandoFiltro(qint64 id) const
{
    // A linear scan of the unfiltered list, so a conversation hidden by the active custom list is
    // still found.
    for (const Conversation& c : m_list->all())
        if (c.id == id)
            return c;
    return std::nullopt;
}

std::optional<QString> ConversationsRepository::peerFor(qint64 id) const
{
    return m_peers->peerFor(id);
}

QList<Conversation> ConversationsRepository::sortPinnedFirst(QList<Conversation> conversations)
{
    const auto millis = [](const Conversation& c) -> qint64 {
        return c.lastMessageAt ? c.lastMessageAt->toMSecsSinceEpoch() : 0;
    };
    // A pinned conversation at 100 ms comes before an unpinned one at 900 ms, which comes before
    // an unpinned one without a time (0). Equal entries keep their incoming order, so rows do not
    // swap places between publications.
    std::stable_sort(conversations.begin(), conversations.end(), [&](const Conversation& a, const Conversation& b) {
        if (a.isPinned != b.isPinned)
            return a.isPinned;
        return millis(a) > millis(b);
    });
    return conversations;
}

// ---------------------------------------------------------------------------------------
// Changes

QCoro::Task<> ConversationsRepository::performSidebarAction(Conversation conversation, QString acao,
                                                            std::optional<qint64> listId)
{
    auto self = keepAlive();
    // The arguments arrive by value and are moved on, so the pending request does not depend on
    // the caller's own copies.
    auto acting = m_actions->perform(std::move(conversation), std::move(acao), listId);
    co_await acting;
}

QCoro::Task<> ConversationsRepository::markRead(qint64 id)
{
    auto self = keepAlive();
    auto marking = m_readMarker->markRead(id);
    co_await marking;
}

QCoro::Task<> ConversationsRepository::applyIncomingMessage(qint64 conversationId, bool bumpUnread,
                                                            std::optional<qint64> lastMsgId,
                                                            std::optional<QString> preview,
                                                            std::optional<QString> sender, qint64 timeMs)
{
    auto self = keepAlive();
    std::shared_ptr<AppDatabase> db = m_db;
    // One test is enough here: nothing is awaited between it and the start of the write.
    if (m_closed)
        co_return;
    try {
        // With the message of the same event, in one savepoint (see AppDatabase).
        auto write = db->applyIncomingMessageWithEvent(
            ConversationLastMessage{conversationId, bumpUnread, lastMsgId, preview, sender, timeMs});
        co_await write;
    } catch (...) {
        appLog().w(QStringLiteral("applyIncomingMessage falhou"), std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------
// Custom lists

QCoro::Task<std::optional<CustomList>> ConversationsRepository::createCustomList(QString title)
{
    auto self = keepAlive();
    auto creating = m_listRequests->create(std::move(title));
    co_return co_await creating;
}

QCoro::Task<> ConversationsRepository::deleteCustomList(qint64 listId)
{
    auto self = keepAlive();
    auto removing = m_listRequests->remove(listId);
    co_await removing;
}

QCoro::Task<AddItemsResult> ConversationsRepository::addItemsToCustomList(qint64 listId, QStringList targetKeys)
{
    auto self = keepAlive();
    auto adding = m_listRequests->addItems(listId, std::move(targetKeys));
    co_return co_await adding;
}

std::optional<qint64> ConversationsRepository::watchActiveCustomListId() const
{
    return m_lists->activeId();
}

QList<CustomList> ConversationsRepository::watchCustomLists() const
{
    // Unlike watch, this does not start following the cache.
    return m_lists->lists();
}

void ConversationsRepository::setActiveCustomListId(std::optional<qint64> id)
{
    // Two absent ids compare equal, so clearing a filter that is not set, or choosing list 7
    // twice, emits and publishes nothing.
    if (id == m_lists->activeId())
        return;
    setActiveId(id);
}

// Has no test for an unchanged id; setActiveCustomListId adds that. The id is stored before the
// signal, so a slot that calls watchActiveCustomListId gets the new value.
void ConversationsRepository::setActiveId(std::optional<qint64> id)
{
    m_lists->setActiveId(id);
    if (!m_closed)
        emit activeCustomListIdChanged(id);
    // The filter applies at once.
    m_list->publishWhole();
}

void ConversationsRepository::dispose()
{
    if (m_closed)
        return;
    // The parts are stopped before listeners hear of the end. The flag is set before the signal,
    // so a slot sees isDisposed as true and a nested call to dispose returns at once.
    m_rows->stop();
    m_list->stop();
    m_closed = true;
    emit closed();
}
