#include "features/conversations/data/conversations_repository.h"

#include "core/async/detached.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/json/json_read.h"
#include "core/logger/app_logger.h"
#include "core/text/ecma_text.h"
#include "core/user/avatar_address.h"
#include "data/local/app_database.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/domain/conversation_preview.h"
#include "features/conversations/domain/sidebar_action_exception.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The range of representable times: 100,000,000 days either side of the epoch.
constexpr qint64 kMaxEpochMs = 8640000000000000LL;

QLatin1StringView key(const char* k)
{
    return QLatin1StringView(k);
}

/// The plain text form of a server value (maps as "{key: value, ...}", lists as
/// "[a, b]"), kept in the cache for reference only.
QString plainText(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QStringList parts;
        for (auto it = object.begin(); it != object.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + plainText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue& element : value.toArray())
            parts << plainText(element);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.isNull())
        return QStringLiteral("null");
    return JsonRead::textOrEmpty(value);
}

/// A group's conversation id: a whole JSON number as it is, anything else through its
/// text as a decimal integer; 0 when that fails.
qint64 groupId(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return value.toInteger(qint64(d));
    }
    return JsonRead::parseDecimal(JsonRead::textOrEmpty(value)).value_or(0);
}

ConvMeta metaOfRow(const QJsonObject& row)
{
    ConvMeta meta;
    meta.isPinned = JsonRead::lenientBool(row.value(key("is_pinned")));
    meta.isArchived = JsonRead::lenientBool(row.value(key("is_archived")));
    meta.isFavorite = JsonRead::lenientBool(row.value(key("is_favorite")));
    meta.manualUnread = JsonRead::lenientBool(row.value(key("manual_unread")));
    meta.isMuted = JsonRead::lenientBool(row.value(key("is_muted")));
    return meta;
}

std::optional<ConvMeta::Changes> changesForAction(const QString& acao)
{
    using C = ConvMeta::Changes;
    if (acao == u"marcar_lida")
        return C{.manualUnread = false, .unreadOverride = 0};
    if (acao == u"marcar_nao_lida")
        return C{.manualUnread = true, .clearUnreadOverride = true};
    if (acao == u"pin" || acao == u"unpin")
        return C{.isPinned = acao == u"pin"};
    if (acao == u"archive" || acao == u"unarchive")
        return C{.isArchived = acao == u"archive"};
    if (acao == u"favoritar" || acao == u"desfavoritar")
        return C{.isFavorite = acao == u"favoritar"};
    if (acao == u"silenciar" || acao == u"dessilenciar")
        return C{.isMuted = acao == u"silenciar"};
    return std::nullopt;
}

} // namespace

ConversationsRepository::ConversationsRepository(std::shared_ptr<ConversationsApi> api, QString me,
                                                 std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_me(std::move(me))
    , m_db(std::move(db))
{
    m_base = m_api->baseUrl().toString(QUrl::FullyEncoded);
    while (m_base.endsWith(QLatin1Char('/')))
        m_base.chop(1);
}

ConversationsRepository::~ConversationsRepository() = default;

std::shared_ptr<ConversationsRepository> ConversationsRepository::keepAlive()
{
    return weak_from_this().lock();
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

        QHash<qint64, ConvMeta> fresh;
        for (const QJsonObject& row : snapshot.rows) {
            if (m_closed)
                co_return; // the session it was fetched for has ended: nothing is written
            const QVariantMap normalized = _normalizeForCache(row);
            auto write = db->upsertConversation(CacheWriteMaps::conversation(normalized));
            co_await write;
            const qint64 id = normalized.value(QStringLiteral("id")).toLongLong();
            const QString peer = JsonRead::textOrEmpty(row.value(key("peer")));
            if (!peer.isEmpty())
                m_peers.insert(id, peer);
            fresh.insert(id, metaOfRow(row));
        }

        // The server's flags rule again: every optimistic override is dropped here.
        m_overrides = std::move(fresh);
        m_customLists = snapshot.customLists;
        if (m_activeListId) {
            const bool stillThere = std::any_of(m_customLists.cbegin(), m_customLists.cend(),
                                                [this](const CustomList& l) { return l.id() == *m_activeListId; });
            if (!stillThere) {
                m_activeListId.reset();
                if (!m_closed)
                    emit activeCustomListIdChanged(std::nullopt);
            }
        }
        _emitCustomLists();
        _emitConversations();
    } catch (...) {
        appLog().w(QStringLiteral("Falha ao atualizar sidebar de conversas"), std::current_exception());
        throw;
    }
}

QList<Conversation> ConversationsRepository::watch()
{
    _ensureDbSubscription();
    return _sortPinnedFirst(_applyActiveFilter(buildFromRows()));
}

QList<Conversation> ConversationsRepository::allConversations() const
{
    return _sortPinnedFirst(buildFromRows());
}

std::optional<Conversation> ConversationsRepository::lookupIgnorandoFiltro(qint64 id) const
{
    for (const Conversation& c : m_lastUnfiltered)
        if (c.id == id)
            return c;
    return std::nullopt;
}

std::optional<QString> ConversationsRepository::peerFor(qint64 id) const
{
    const auto it = m_peers.constFind(id);
    if (it == m_peers.cend())
        return std::nullopt;
    return *it;
}

void ConversationsRepository::_ensureDbSubscription()
{
    if (m_watch || m_closed)
        return;
    m_watch = m_db->watchConversations();
    connect(m_watch.get(), &CacheWatch::changed, this, [this] {
        m_lastRows = m_watch->value();
        _emitConversations();
    });
}

void ConversationsRepository::_emitConversations()
{
    if (m_closed)
        return;
    m_lastUnfiltered = buildFromRows();
    const QList<Conversation> shown = _sortPinnedFirst(_applyActiveFilter(m_lastUnfiltered));
    emit conversationsChanged(shown);
    _emitCustomLists();
}

void ConversationsRepository::_emitCustomLists()
{
    if (m_closed)
        return;
    QList<CustomList> counted;
    counted.reserve(m_customLists.size());
    for (const CustomList& list : m_customLists)
        counted.append(list.comContagem(contarConversasDaLista(list, m_lastUnfiltered)));
    emit customListsChanged(counted);
}

QList<Conversation> ConversationsRepository::buildFromRows() const
{
    QList<Conversation> out;
    out.reserve(m_lastRows.size());
    for (const ConversationCacheRow& row : m_lastRows)
        out.append(_rowToDomain(row));
    return out;
}

Conversation ConversationsRepository::_rowToDomain(const ConversationCacheRow& row) const
{
    Conversation c;
    c.id = row.id;
    c.type = conversationTypeFromText(row.type);
    c.title = row.title;
    if (c.type == ConversationType::dm)
        c.peer = peerFor(row.id);
    c.avatarUrl = row.avatarUrl;
    if (row.lastMsgTs && *row.lastMsgTs >= -kMaxEpochMs && *row.lastMsgTs <= kMaxEpochMs)
        c.lastMessageAt = QDateTime::fromMSecsSinceEpoch(*row.lastMsgTs, Qt::LocalTime);
    c.lastMsgSender = row.lastMsgSender;
    c.lastPreview = conversationPreview(row.lastPreview);

    const auto meta = m_overrides.constFind(row.id);
    if (meta == m_overrides.cend()) {
        c.unreadCount = row.unreadCount;
        c.isPinned = row.isPinned;
        c.isArchived = row.isArchived;
        c.isFavorite = row.isFavorite;
        c.manualUnread = row.manualUnread;
        c.isMuted = row.isMuted;
    } else {
        c.unreadCount = meta->unreadOverride.value_or(row.unreadCount);
        c.isPinned = meta->isPinned;
        c.isArchived = meta->isArchived;
        c.isFavorite = meta->isFavorite;
        c.manualUnread = meta->manualUnread;
        c.isMuted = meta->isMuted;
    }
    return c;
}

QList<Conversation> ConversationsRepository::_applyActiveFilter(const QList<Conversation>& conversations) const
{
    if (!m_activeListId)
        return conversations;
    const auto list = std::find_if(m_customLists.cbegin(), m_customLists.cend(),
                                   [this](const CustomList& l) { return l.id() == *m_activeListId; });
    if (list == m_customLists.cend())
        return conversations;
    if (list->items().isEmpty())
        return {};
    const QSet<QString> items(list->items().cbegin(), list->items().cend());
    QList<Conversation> out;
    for (const Conversation& c : conversations)
        if (items.contains(c.targetKey()))
            out.append(c);
    return out;
}

QList<Conversation> ConversationsRepository::_sortPinnedFirst(QList<Conversation> conversations)
{
    const auto millis = [](const Conversation& c) -> qint64 {
        return c.lastMessageAt ? c.lastMessageAt->toMSecsSinceEpoch() : 0;
    };
    std::stable_sort(conversations.begin(), conversations.end(), [&](const Conversation& a, const Conversation& b) {
        if (a.isPinned != b.isPinned)
            return a.isPinned;
        return millis(a) > millis(b);
    });
    return conversations;
}

qint64 ConversationsRepository::contarConversasDaLista(const CustomList& list, const QList<Conversation>& conversations)
{
    if (list.items().isEmpty())
        return 0;
    const QSet<QString> items(list.items().cbegin(), list.items().cend());
    return std::count_if(conversations.cbegin(), conversations.cend(),
                         [&](const Conversation& c) { return !c.isArchived && items.contains(c.targetKey()); });
}

// ---------------------------------------------------------------------------------------
// Rows from the server

QVariantMap ConversationsRepository::_normalizeForCache(const QJsonObject& row) const
{
    const std::optional<QString> typeText = JsonRead::text(row.value(key("type")));
    const QString type = typeText.value_or(QStringLiteral("dm"));
    const bool isGroup = type == u"group";
    const QString peer = JsonRead::textOrEmpty(row.value(key("peer")));

    const auto optionalText = [](const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); };
    const auto given = [&row](const char* k) {
        const QJsonValue v = row.value(key(k));
        return v.isUndefined() ? QVariant() : v.toVariant();
    };

    QVariantMap m;
    m.insert(QStringLiteral("id"), isGroup ? groupId(row.value(key("conversation_id")))
                                           : (peer.isEmpty() ? qint64(0) : dmConversationId(peer)));
    m.insert(QStringLiteral("type"), type);
    m.insert(QStringLiteral("title"), row.contains(key("title")) ? given("title") : QVariant(QString()));
    m.insert(QStringLiteral("avatar"),
             optionalText(isGroup ? _absoluteUrl(row.value(key("avatar")), QStringLiteral("group_avatars"), m_base)
                                  : _avatarUrl(peer, m_base)));
    m.insert(QStringLiteral("cover"),
             optionalText(_absoluteUrl(row.value(key("cover")), QStringLiteral("profile_covers"), m_base)));
    for (const char* k : {"last_msg_id", "last_msg_ts", "last_msg_sender", "last_preview"})
        if (row.contains(key(k)))
            m.insert(QString::fromLatin1(k), given(k));
    m.insert(QStringLiteral("unread_count"), row.contains(key("unread_count")) ? given("unread_count") : QVariant(0));

    const QJsonValue permissions = row.value(key("permissions"));
    if (JsonRead::isPresent(permissions))
        m.insert(QStringLiteral("permissions"), plainText(permissions));

    const ConvMeta flags = metaOfRow(row);
    m.insert(QStringLiteral("is_pinned"), flags.isPinned);
    m.insert(QStringLiteral("is_archived"), flags.isArchived);
    m.insert(QStringLiteral("is_favorite"), flags.isFavorite);
    m.insert(QStringLiteral("manual_unread"), flags.manualUnread);
    m.insert(QStringLiteral("is_muted"), flags.isMuted);
    return m;
}

std::optional<QString> ConversationsRepository::_absoluteUrl(const QJsonValue& value, const QString& folder,
                                                             const QString& base)
{
    const std::optional<QString> text = JsonRead::text(value);
    if (!text)
        return std::nullopt;
    const QString trimmed = EcmaText::trim(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    const QString path = trimmed.startsWith(QLatin1Char('/')) ? trimmed.mid(1) : trimmed;
    if (path.startsWith(QLatin1String("uploads/")))
        return base + QLatin1Char('/') + path;
    return base + QStringLiteral("/uploads/") + folder + QLatin1Char('/') + path;
}

std::optional<QString> ConversationsRepository::_avatarUrl(const std::optional<QString>& peer, const QString& base)
{
    if (!peer || peer->isEmpty())
        return std::nullopt;
    return avatarAddress(base, *peer);
}

// ---------------------------------------------------------------------------------------
// Changes

std::optional<ConvMeta> ConversationsRepository::_metaForAction(const Conversation& conversation,
                                                                const QString& acao) const
{
    const std::optional<ConvMeta::Changes> changes = changesForAction(acao);
    if (!changes)
        return std::nullopt;
    ConvMeta start;
    if (const auto it = m_overrides.constFind(conversation.id); it != m_overrides.cend()) {
        start = *it;
    } else {
        start.isPinned = conversation.isPinned;
        start.isArchived = conversation.isArchived;
        start.isFavorite = conversation.isFavorite;
        start.manualUnread = conversation.manualUnread;
        start.isMuted = conversation.isMuted;
    }
    return start.copyWith(*changes);
}

QCoro::Task<> ConversationsRepository::performSidebarAction(Conversation conversation, QString acao,
                                                            std::optional<qint64> listId)
{
    auto self = keepAlive();
    std::shared_ptr<ConversationsApi> api = m_api;
    const QString target = conversation.targetKey();
    const QString failureLine = QStringLiteral("Falha sidebar action %1 em %2").arg(acao, target);

    if (const std::optional<ConvMeta> next = _metaForAction(conversation, acao)) {
        std::optional<ConvMeta> previous;
        if (const auto it = m_overrides.constFind(conversation.id); it != m_overrides.cend())
            previous = *it;
        m_overrides.insert(conversation.id, *next);
        _emitConversations();

        std::exception_ptr failure;
        try {
            auto request = api->sidebarAction(acao, target, listId);
            co_await request;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return;
        // Back to what was shown before this action, even if a refresh ran meanwhile.
        if (previous)
            m_overrides.insert(conversation.id, *previous);
        else
            m_overrides.remove(conversation.id);
        _emitConversations();
        appLog().w(failureLine, failure);
        std::rethrow_exception(failure);
    }

    try {
        auto request = api->sidebarAction(acao, target, listId);
        co_await request;
    } catch (...) {
        appLog().w(failureLine, std::current_exception());
        throw;
    }
    try {
        auto again = refresh();
        co_await again;
    } catch (...) {
        appLog().w(QStringLiteral("refresh() falhou após %1 em %2 (POST já confirmado)").arg(acao, target),
                std::current_exception());
    }
}

QCoro::Task<> ConversationsRepository::markRead(qint64 id)
{
    auto self = keepAlive();
    std::shared_ptr<ConversationsApi> api = m_api;

    ConvMeta next;
    if (const auto it = m_overrides.constFind(id); it != m_overrides.cend()) {
        next = it->copyWith({.manualUnread = false, .unreadOverride = 0});
    } else {
        for (const ConversationCacheRow& row : m_lastRows)
            if (row.id == id) {
                next.isPinned = row.isPinned;
                next.isArchived = row.isArchived;
                next.isFavorite = row.isFavorite;
                next.isMuted = row.isMuted;
                break;
            }
        next.manualUnread = false;
        next.unreadOverride = 0;
    }
    m_overrides.insert(id, next);
    _emitConversations();

    // Not awaited; a failure changes nothing shown.
    detached([db = m_db, id] { return db->markConversationRead(id); }, QStringLiteral("[conversas] markRead no cache"));

    auto resolve = _resolveDmPeer(id);
    const std::optional<QString> peer = co_await resolve;
    try {
        auto request = api->markRead(id, peer);
        co_await request;
    } catch (...) {
        appLog().w(QStringLiteral("markRead falhou (mantém otimista)"), std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> ConversationsRepository::_resolveDmPeer(qint64 id)
{
    auto self = keepAlive();
    if (const auto it = m_peers.constFind(id); it != m_peers.cend() && !it->isEmpty())
        co_return *it;
    std::shared_ptr<AppDatabase> db = m_db;
    try {
        bool rowExists = false;
        if (id > 0) {
            auto read = db->conversationById(id);
            const std::optional<ConversationCacheRow> row = co_await read;
            if (row) {
                rowExists = true;
                if (row->type != u"dm")
                    co_return std::nullopt;
            }
        }
        auto fromMessages = db->dmPeerForConversation(id, m_me, rowExists);
        const std::optional<QString> peer = co_await fromMessages;
        if (peer && !peer->isEmpty()) {
            m_peers.insert(id, *peer);
            co_return peer;
        }
        auto readNames = db->contactNames();
        const QStringList names = co_await readNames;
        for (const QString& name : names)
            if (dmConversationId(name) == id) {
                m_peers.insert(id, name);
                co_return name;
            }
    } catch (...) {
        appLog().d(QStringLiteral("[conversas] resolver peer de %1 falhou").arg(id), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<> ConversationsRepository::applyIncomingMessage(qint64 conversationId, bool bumpUnread,
                                                            std::optional<qint64> lastMsgId,
                                                            std::optional<QString> preview,
                                                            std::optional<QString> sender, qint64 timeMs)
{
    auto self = keepAlive();
    std::shared_ptr<AppDatabase> db = m_db;
    if (m_closed)
        co_return;
    try {
        auto write = db->applyIncomingMessage(conversationId, bumpUnread, lastMsgId, preview, sender, timeMs);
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
    std::shared_ptr<ConversationsApi> api = m_api;
    QSet<qint64> before;
    for (const CustomList& list : m_customLists)
        before.insert(list.id());

    auto create = api->createCustomList(EcmaText::trim(title));
    co_await create;
    try {
        auto again = refresh();
        co_await again;
    } catch (...) {
        appLog().w(QStringLiteral("refresh() falhou após createCustomList(%1) (POST já confirmado)").arg(title),
                std::current_exception());
        co_return std::nullopt;
    }
    for (const CustomList& list : m_customLists)
        if (!before.contains(list.id()))
            co_return list;
    co_return std::nullopt;
}

QCoro::Task<> ConversationsRepository::deleteCustomList(qint64 listId)
{
    auto self = keepAlive();
    std::shared_ptr<ConversationsApi> api = m_api;
    auto remove = api->deleteCustomList(listId);
    co_await remove;
    if (m_activeListId == listId)
        setActiveId(std::nullopt);
    auto again = refresh();
    co_await again;
}

QCoro::Task<AddItemsResult> ConversationsRepository::addItemsToCustomList(qint64 listId, QStringList targetKeys)
{
    auto self = keepAlive();
    std::shared_ptr<ConversationsApi> api = m_api;
    AddItemsResult result;
    if (targetKeys.isEmpty())
        co_return result;
    for (const QString& target : targetKeys) {
        try {
            auto add = api->addCustomListItem(listId, target);
            co_await add;
            ++result.added;
        } catch (const SidebarActionException& e) {
            appLog().w(QStringLiteral("Falha ao adicionar %1 na pasta %2").arg(target, QString::number(listId)), e);
            result.failures.append({target, e.message()});
        } catch (...) {
            appLog().w(QStringLiteral("Falha ao adicionar %1 na pasta %2").arg(target, QString::number(listId)), std::current_exception());
            result.failures.append({target, QStringLiteral("Falha de conexão.")});
        }
    }
    try {
        auto again = refresh();
        co_await again;
    } catch (...) {
    }
    co_return result;
}

void ConversationsRepository::setActiveCustomListId(std::optional<qint64> id)
{
    if (id == m_activeListId)
        return;
    setActiveId(id);
}

void ConversationsRepository::setActiveId(std::optional<qint64> id)
{
    m_activeListId = id;
    if (!m_closed)
        emit activeCustomListIdChanged(id);
    // The filter applies at once.
    _emitConversations();
}

void ConversationsRepository::dispose()
{
    if (m_closed)
        return;
    m_watch.reset();
    m_closed = true;
    emit closed();
}
