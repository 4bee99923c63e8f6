#include "features/conversations/data/conversation_read_marker.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "data/local/app_database.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/sidebar_flag_overrides.h"
#include "features/conversations/data/sidebar_list_publisher.h"
#include "features/conversations/data/sidebar_peers.h"
#include "features/conversations/data/sidebar_rows_model.h"

#include <exception>

ConversationReadMarker::ConversationReadMarker(Parts parts)
    : m_parts(std::move(parts))
{
}

QCoro::Task<> ConversationReadMarker::markRead(qint64 id)
{
    std::shared_ptr<ConversationsApi> api = m_parts.api;
    m_parts.overrides->set(id, m_parts.overrides->forRead(id, m_parts.rows->row(id)));
    m_parts.list->publishIds({id}, true);

    // Not awaited; a failure changes nothing shown.
    detached([db = m_parts.db, id] { return db->markConversationRead(id); },
             QStringLiteral("[conversas] markRead no cache"));

    auto resolve = m_parts.peers->resolve(id);
    const std::optional<QString> peer = co_await resolve;
    try {
        auto request = api->markRead(id, peer);
        co_await request;
    } catch (...) {
        appLog().w(QStringLiteral("markRead falhou (mantém otimista)"), std::current_exception());
    }
}
