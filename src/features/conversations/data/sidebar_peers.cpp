#include "features/conversations/data/sidebar_peers.h"

#include "core/logger/app_logger.h"

#include <exception>

SidebarPeers::SidebarPeers(std::shared_ptr<AppDatabase> db, QString me)
    : m_directory(std::move(db), SignedInUser(std::move(me)))
{
}

std::optional<QString> SidebarPeers::peerFor(qint64 conversationId) const
{
    if (!m_directory.contains(conversationId))
        return std::nullopt;
    return m_directory.known(conversationId);
}

QCoro::Task<std::optional<QString>> SidebarPeers::resolve(qint64 id)
{
    try {
        auto finding = m_directory.resolve(id);
        co_return co_await finding;
    } catch (...) {
        appLog().d(QStringLiteral("[conversas] resolver peer de %1 falhou").arg(id), std::current_exception());
    }
    co_return std::nullopt;
}
