/*
 * Loads pages of messages from the server into the cache. Each public call picks a page and
 * addresses it by conversation id or by peer, then passes it to _insertAll, which maps it, stores
 * it and finally hands the messages to the effects. The peer directory links the calls:
 * refreshByPeer records the peer, and refreshActive and loadOlder look it up. The refreshes
 * rethrow failures, while loadOlder turns them into false.
 */
#include "features/chat/data/history_pager.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/logger/app_logger.h"
#include "data/local/app_database.h"
#include "features/chat/data/dm_peer_directory.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/message_rules.h"
#include "features/chat/data/messages_api.h"
#include "features/chat/data/stored_message_effects.h"

namespace {

// True when every message of the page is cached with exactly these values.
bool historyPageAlreadyCached(CacheOperations& ops, const QList<MessageWrite>& writes)
{
    QList<qint64> ids;
    ids.reserve(writes.size());
    for (const MessageWrite& write : writes) {
        // An id missing or below 1 cannot be matched to a row, so the whole page counts as
        // changed.
        if (!write.id || *write.id < 1)
            return false;
        ids.append(*write.id);
    }
    const QHash<qint64, MessageCacheRow> rows = ops.messages().byIds(ids);
    for (const MessageWrite& write : writes) {
        const auto row = rows.constFind(*write.id);
        if (row == rows.cend())
            return false;
        // The cached row goes through the same mapping as a fetched message, so both sides are
        // compared in the same form. One difference is enough to have the whole page written.
        if (!write.changesNothingOver(MessageCacheMap::messageWrite(MessageCacheMap::_rowToDomain(*row))))
            return false;
    }
    return true;
}

} // namespace

HistoryPager::HistoryPager(Parts parts)
    : m_parts(std::move(parts))
{
}

QCoro::Task<> HistoryPager::refresh(qint64 conversationId)
{
    try {
        auto fetching = m_parts.api->fetchMessages(conversationId, std::nullopt, std::nullopt, kNewestPage);
        const QList<QJsonObject> page = co_await fetching;
        auto storing = _insertAll(page, conversationId);
        co_await storing;
    } catch (...) {
        appLog().w(QStringLiteral("Falha ao carregar mensagens"), std::current_exception());
        throw;
    }
}

QCoro::Task<> HistoryPager::refreshByPeer(QString peer)
{
    const qint64 conversationId = dmConversationId(peer);
    // Recorded before the request, so later calls can address this conversation by peer even if
    // the fetch fails.
    m_parts.peers->remember(conversationId, peer);
    try {
        auto fetching = m_parts.api->fetchMessages(conversationId, std::nullopt, peer, kNewestPage);
        const QList<QJsonObject> page = co_await fetching;
        auto storing = _insertAll(page, conversationId);
        co_await storing;
    } catch (...) {
        appLog().w(QStringLiteral("Falha ao carregar mensagens (DM)"), std::current_exception());
        throw;
    }
}

QCoro::Task<> HistoryPager::refreshActive(qint64 conversationId)
{
    if (const QString peer = m_parts.peers->known(conversationId); !peer.isEmpty()) {
        auto refreshing = refreshByPeer(peer);
        co_await refreshing;
    } else {
        auto refreshing = refresh(conversationId);
        co_await refreshing;
    }
}

QCoro::Task<bool> HistoryPager::loadOlder(qint64 conversationId, qint64 beforeId)
{
    if (beforeId < 1)
        co_return false;
    const QString peer = m_parts.peers->known(conversationId);
    try {
        auto fetching = m_parts.api->fetchMessages(conversationId, beforeId,
                                                   peer.isEmpty() ? std::nullopt : std::optional<QString>(peer), kOlderPage);
        const QList<QJsonObject> page = co_await fetching;
        // An empty page means nothing older was sent; the caller gets the same false as on a
        // failure.
        if (page.isEmpty())
            co_return false;
        auto storing = _insertAll(page, conversationId);
        co_await storing;
        // Also true when the cache already held the page and nothing was written.
        co_return true;
    } catch (...) {
        appLog().w(QStringLiteral("Falha ao carregar histórico"), std::current_exception());
    }
    co_return false;
}

bool HistoryPager::isStopped() const
{
    // Without a callback the owner counts as running; calling an empty std::function would throw.
    return m_parts.stopped && m_parts.stopped();
}

QCoro::Task<> HistoryPager::_insertAll(QList<QJsonObject> page, qint64 conversationId)
{
    if (page.isEmpty() || isStopped()) // a disposed engine never writes
        co_return;
    QList<Message> messages;
    QList<MessageWrite> writes;
    messages.reserve(page.size());
    writes.reserve(page.size());
    for (const QJsonObject& raw : page) {
        Message message = MessageRules::_rawToDomain(raw, conversationId, m_parts.serverClock->agora());
        // Built while message is still whole, since it is moved into the list below.
        MessageWrite write = MessageCacheMap::messageWrite(message);
        // Without these keys the row keeps its local status and played mark.
        if (!raw.contains(QLatin1StringView("status")))
            write.status = {};
        if (!raw.contains(QLatin1StringView("audio_played")))
            write.audioPlayed.reset();
        messages.append(std::move(message));
        writes.append(std::move(write));
    }
    // A page the cache already holds unchanged is not written: the chat list stays still.
    auto store = [writes](CacheOperations& ops) {
        // Checked inside the transaction, together with the inserts that depend on it.
        if (historyPageAlreadyCached(ops, writes))
            return;
        for (const MessageWrite& write : writes)
            ops.messages().insert(write);
    };
    // If this throws, no effects start. They do start for a page that was already cached, since
    // messages holds every message fetched.
    auto writing = m_parts.db->transaction(store);
    co_await writing;
    // The session may have ended while the page was written: nothing of it is fetched then.
    if (!isStopped())
        m_parts.effects->_dispararEfeitosPosGravacao(messages);
}
