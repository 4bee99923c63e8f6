#include "features/conversations/data/conversations_repository.h"

#include "core/async/detached.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/json/json_read.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "core/text/ecma_text.h"
#include "core/user/avatar_address.h"
#include "data/local/app_database.h"
#include "data/local/cache_change_hub.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/local/stores/conversations_store.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/domain/conversation_preview.h"
#include "features/conversations/domain/sidebar_action_exception.h"
#include "features/conversations/domain/sidebar_order.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The rows read before all the others, for a first list at once: more than a window shows,
// archived ones among them.
constexpr int kFirstPageRows = 100;

// Past this many changed rows at once the list is built and sorted again as a whole.
constexpr qsizetype kPlacedRowsBeforeWhole = 64;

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
        QSet<qint64> flagsChanged;
        for (auto it = m_overrides.cbegin(); it != m_overrides.cend(); ++it)
            if (fresh.value(it.key()) != *it || !fresh.contains(it.key()))
                flagsChanged.insert(it.key());
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
            if (!m_overrides.contains(it.key()))
                flagsChanged.insert(it.key());
        m_overrides = std::move(fresh);
        const bool activeBefore = m_activeListId.has_value();
        const std::optional<QSet<QString>> itemsBefore = _activeItems();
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
        if (activeBefore != m_activeListId.has_value() || itemsBefore != _activeItems())
            _publishWhole(); // the narrowing changed
        else
            _publishIds(flagsChanged.values(), true);
    } catch (...) {
        appLog().w(QStringLiteral("Falha ao atualizar sidebar de conversas"), std::current_exception());
        throw;
    }
}

QList<Conversation> ConversationsRepository::watch()
{
    _ensureDbSubscription();
    if (m_readFailure && !m_closed) {
        // A new subscriber after the sidebar could not be read: the cache is read again.
        m_readFailure.reset();
        m_readAgainWhole = false;
        _requestRead(ReadKind::FirstPage, {});
    }
    return m_shown;
}

QList<Conversation> ConversationsRepository::allConversations() const
{
    return m_sorted;
}

std::optional<Conversation> ConversationsRepository::lookupIgnorandoFiltro(qint64 id) const
{
    for (const Conversation& c : m_sorted)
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
    if (m_subscribed || m_closed)
        return;
    m_subscribed = true;
    m_hubConnection = connect(m_db->changes(), &CacheChangeHub::tableChanged, this,
                              [this](CacheTable table, const CacheTableChanges& changes) {
                                  if (table != CacheTable::ConversationsCache)
                                      return;
                                  if (changes.reset || m_readAgainWhole) {
                                      m_readAgainWhole = false;
                                      _requestRead(ReadKind::Whole, {});
                                  }
                                  // A deleted row is simply not found when read again.
                                  QList<qint64> ids = changes.inserted + changes.updated + changes.deleted;
                                  if (!ids.isEmpty())
                                      _requestRead(ReadKind::Rows, std::move(ids));
                              });
    // The first read: the top of the sidebar, shown at once; every row follows.
    _requestRead(ReadKind::FirstPage, {});
}

void ConversationsRepository::_requestRead(ReadKind kind, QList<qint64> ids)
{
    if (m_closed)
        return;
    detached(_read(++m_readsAsked, kind, std::move(ids)), QStringLiteral("[conversas] leitura da barra lateral no cache"));
}

QCoro::Task<> ConversationsRepository::_read(quint64 number, ReadKind kind, QList<qint64> ids)
{
    auto self = keepAlive();
    std::shared_ptr<AppDatabase> db = m_db;
    RowsRead result;
    result.kind = kind;
    result.ids = std::move(ids);
    try {
        auto read = db->read([kind, ids = result.ids](CacheOperations& ops) {
            switch (kind) {
            case ReadKind::FirstPage:
                return ops.conversations().firstInSidebarOrder(kFirstPageRows);
            case ReadKind::Whole:
                return ops.conversations().all();
            case ReadKind::Rows:
                break;
            }
            return ops.conversations().byIds(ids);
        });
        result.rows = co_await read;
    } catch (...) {
        // Its rows are read again, with all the others, after the next change.
        appLog().w(QStringLiteral("[conversas] leitura da barra lateral falhou"), std::current_exception());
        result.failed = true;
        result.failure = ErrorCause::describeException(std::current_exception());
    }
    // The worker answers in the order it was asked; the answers apply in that order too.
    m_readsDone.insert(number, std::move(result));
    while (!m_closed && m_readsDone.contains(m_readsApplied + 1))
        _applyRead(m_readsDone.take(++m_readsApplied));
}

void ConversationsRepository::_applyRead(const RowsRead& read)
{
    // A first page with fewer rows than asked for holds every row. Otherwise every row is
    // read once the page is in: while the page is being drawn, not before it (both answers
    // would apply at once).
    const bool partialPage = read.kind == ReadKind::FirstPage && (read.failed || read.rows.size() >= kFirstPageRows);
    if (partialPage)
        _requestRead(ReadKind::Whole, {});
    if (read.failed) {
        if (read.kind != ReadKind::FirstPage)
            m_readAgainWhole = true;
        // A failed first page is read again whole (asked above); when that fails too and
        // nothing was ever read, the sidebar has failed.
        if (read.kind == ReadKind::Whole && !m_hasValue) {
            m_readFailure = read.failure;
            emit readFailed(read.failure);
        }
        return;
    }
    if (read.kind != ReadKind::Rows) {
        m_rows.clear();
        m_rows.reserve(read.rows.size());
        for (const ConversationCacheRow& row : read.rows)
            m_rows.insert(row.id, row);
        // Until every row is in, the lists' counts would count only some of them.
        m_loaded = !partialPage;
        m_hasValue = true;
        m_readFailure.reset();
        _publishWhole(m_loaded);
        return;
    }
    if (!m_loaded)
        return; // the first whole read is still to come and sees these rows
    QHash<qint64, const ConversationCacheRow*> found;
    for (const ConversationCacheRow& row : read.rows)
        found.insert(row.id, &row);
    QList<qint64> changed;
    for (qint64 id : read.ids) {
        const ConversationCacheRow* row = found.value(id);
        const auto before = m_rows.constFind(id);
        if (row && before != m_rows.cend() && *before == *row)
            continue; // written again as it was
        if (!row && before == m_rows.cend())
            continue;
        if (row)
            m_rows.insert(id, *row);
        else
            m_rows.remove(id);
        changed.append(id);
    }
    if (!changed.isEmpty())
        _publishIds(changed, false);
}

void ConversationsRepository::_publishWhole(bool withLists)
{
    if (m_closed)
        return;
    QList<Conversation> all;
    all.reserve(m_rows.size());
    for (const ConversationCacheRow& row : std::as_const(m_rows))
        all.append(_rowToDomain(row));
    sidebar_order::sort(all);
    m_sorted = std::move(all);
    m_shown = _applyActiveFilter(m_sorted);
    emit conversationsUpdated(m_shown, ConversationsDelta::everything());
    emit conversationsChanged(m_shown);
    if (withLists)
        _emitCustomLists();
}

void ConversationsRepository::_publishIds(const QList<qint64>& ids, bool always)
{
    if (m_closed)
        return;
    if (!m_loaded || ids.size() > kPlacedRowsBeforeWhole) {
        // Nothing read yet, or so many rows that sorting again is cheaper.
        if (m_loaded || always)
            _publishWhole();
        return;
    }
    const std::optional<QSet<QString>> items = _activeItems();
    // Without a narrowing list the shown list is the whole one: edited once, shared again.
    if (!items)
        m_shown = {};
    // The lists' counts move only by what the changed rows take away and add.
    const bool countsKnown = m_lastCountedLists.size() == m_customLists.size();
    QList<qint64> countMoves(countsKnown ? m_customLists.size() : 0, 0);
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
                _moveListCounts(m_sorted.at(oldAt), -1, countMoves);
            m_sorted.remove(oldAt);
        }
        qsizetype oldShownAt = oldAt;
        if (items) {
            oldShownAt = oldKey ? sidebar_order::indexOf(m_shown, *oldKey) : -1;
            if (oldShownAt >= 0)
                m_shown.remove(oldShownAt);
        }

        const auto row = m_rows.constFind(id);
        if (row == m_rows.cend()) {
            if (oldShownAt >= 0)
                delta.removed.append(id);
            continue;
        }
        const Conversation next = _rowToDomain(*row);
        if (countsKnown)
            _moveListCounts(next, 1, countMoves);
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
                counted[i] = m_customLists.at(i).comContagem(m_lastCountedLists.at(i).count() + countMoves.at(i));
                countsMoved = true;
            }
    } else {
        // CustomList's equality leaves the count out: compare the counts themselves.
        counted = _countedLists();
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

void ConversationsRepository::_moveListCounts(const Conversation& conversation, qint64 by, QList<qint64>& moves) const
{
    if (conversation.isArchived || m_customLists.isEmpty())
        return;
    const QString target = conversation.targetKey();
    for (qsizetype i = 0; i < m_customLists.size(); ++i)
        if (m_customLists.at(i).items().contains(target))
            moves[i] += by;
}

void ConversationsRepository::_emitCustomLists()
{
    if (m_closed)
        return;
    m_lastCountedLists = _countedLists();
    emit customListsChanged(m_lastCountedLists);
}

QList<CustomList> ConversationsRepository::_countedLists() const
{
    QList<CustomList> counted;
    counted.reserve(m_customLists.size());
    for (const CustomList& list : m_customLists)
        counted.append(list.comContagem(contarConversasDaLista(list, m_sorted)));
    return counted;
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
    c.lastMessageAt = lastMessageTimeFromMs(row.lastMsgTs);
    c.lastMsgSender = row.lastMsgSender;
    c.lastPreview = conversationPreview(row.lastPreview);
    c.updatedAt = row.updatedAt;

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

std::optional<QSet<QString>> ConversationsRepository::_activeItems() const
{
    if (!m_activeListId)
        return std::nullopt;
    const auto list = std::find_if(m_customLists.cbegin(), m_customLists.cend(),
                                   [this](const CustomList& l) { return l.id() == *m_activeListId; });
    if (list == m_customLists.cend())
        return std::nullopt;
    return QSet<QString>(list->items().cbegin(), list->items().cend());
}

QList<Conversation> ConversationsRepository::_applyActiveFilter(const QList<Conversation>& conversations) const
{
    const std::optional<QSet<QString>> items = _activeItems();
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
        _publishIds({conversation.id}, true);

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
        _publishIds({conversation.id}, true);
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
        if (const auto stored = m_rows.constFind(id); stored != m_rows.cend()) {
            next.isPinned = stored->isPinned;
            next.isArchived = stored->isArchived;
            next.isFavorite = stored->isFavorite;
            next.isMuted = stored->isMuted;
        }
        next.manualUnread = false;
        next.unreadOverride = 0;
    }
    m_overrides.insert(id, next);
    _publishIds({id}, true);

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
    _publishWhole();
}

void ConversationsRepository::dispose()
{
    if (m_closed)
        return;
    disconnect(m_hubConnection);
    m_readsDone.clear();
    m_closed = true;
    emit closed();
}
