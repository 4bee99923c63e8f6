#include "features/conversations/data/sidebar_peers.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/logger/app_logger.h"
#include "data/local/app_database.h"

#include <exception>

SidebarPeers::SidebarPeers(std::shared_ptr<AppDatabase> db, QString me)
    : m_db(std::move(db))
    , m_me(std::move(me))
{
}

void SidebarPeers::remember(qint64 conversationId, const QString& peer)
{
    m_peers.insert(conversationId, peer);
}

std::optional<QString> SidebarPeers::peerFor(qint64 conversationId) const
{
    const auto it = m_peers.constFind(conversationId);
    if (it == m_peers.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<std::optional<QString>> SidebarPeers::resolve(qint64 id)
{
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
