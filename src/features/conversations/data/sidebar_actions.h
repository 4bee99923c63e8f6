#pragma once

#include "features/conversations/domain/conversation.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ConversationsApi;
class SidebarFlagOverrides;
class SidebarListPublisher;

/// Sends the sidebar's row actions. A flag action ("pin", "unpin", "archive", "unarchive",
/// "favoritar", "desfavoritar", "silenciar", "dessilenciar", "marcar_lida",
/// "marcar_nao_lida") shows at once through an override; if the request fails the previous
/// override comes back and the failure is passed on. Any other action (such as
/// "custom_list_remove_item" with a list id) changes nothing locally and refreshes the
/// sidebar after it succeeded.
class SidebarActions {
public:
    /// Its collaborators; each outlives it and its operations.
    struct Parts {
        std::shared_ptr<ConversationsApi> api;
        SidebarFlagOverrides* overrides = nullptr;
        SidebarListPublisher* list = nullptr;
        /// Fetches the whole sidebar again.
        std::function<QCoro::Task<>()> refresh;
    };

    explicit SidebarActions(Parts parts);

    QCoro::Task<> perform(Conversation conversation, QString acao, std::optional<qint64> listId);

private:
    Parts m_parts;
};
