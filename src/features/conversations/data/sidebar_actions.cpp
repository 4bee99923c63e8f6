/*
 * Performs a row action along one of two paths, chosen by whether the overrides know a local
 * effect for it. A flag action is shown first and sent afterwards, and is undone on failure; any
 * other action is sent first and followed by a refresh. Request failures are logged and passed on
 * in both paths.
 */
#include "features/conversations/data/sidebar_actions.h"

#include "core/logger/app_logger.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/sidebar_flag_overrides.h"
#include "features/conversations/data/sidebar_list_publisher.h"

#include <exception>

SidebarActions::SidebarActions(Parts parts)
    : m_parts(std::move(parts))
{
}

QCoro::Task<> SidebarActions::perform(Conversation conversation, QString acao, std::optional<qint64> listId)
{
    std::shared_ptr<ConversationsApi> api = m_parts.api;
    const QString target = conversation.targetKey();
    const QString failureLine = QStringLiteral("Falha sidebar action %1 em %2").arg(acao, target);

    if (const std::optional<ConvMeta> next = m_parts.overrides->forAction(conversation, acao)) {
        // Read before set() overwrites it; an absent value is kept too, since restoring it means
        // removing the override.
        const std::optional<ConvMeta> previous = m_parts.overrides->of(conversation.id);
        m_parts.overrides->set(conversation.id, *next);
        // Publishes before the request is sent, so the row changes without waiting for the server.
        m_parts.list->publishIds({conversation.id}, true);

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
        m_parts.overrides->restore(conversation.id, previous);
        // The restored flags reach the views only through this second publication.
        m_parts.list->publishIds({conversation.id}, true);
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
    // The action is already confirmed, so a failed refresh is only logged and the caller sees
    // success.
    try {
        auto again = m_parts.refresh();
        co_await again;
    } catch (...) {
        appLog().w(QStringLiteral("refresh() falhou após %1 em %2 (POST já confirmado)").arg(acao, target),
                   std::current_exception());
    }
}
