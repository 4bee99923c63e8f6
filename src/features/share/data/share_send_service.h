#pragma once

#include "features/forward/domain/forward_targets.h"
#include "features/share/domain/share_send_result.h"
#include "features/share/domain/shared_item.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;
class MessagesRepository;

/// Delivers shared items: into the first chosen conversation (the first user's direct
/// conversation, else the first group), then forwards the resulting messages to every other
/// target through "/api/forward.php".
class ShareSendService {
public:
    ShareSendService(std::shared_ptr<MessagesRepository> messages, std::shared_ptr<ApiClient> api);

    /// Failures of the first conversation end as "Não foi possível compartilhar." or as a
    /// MessageSendException; failed forwards are counted, never undone.
    QCoro::Task<ShareSendResult> send(ForwardTargets targets, QList<SharedItem> items, QString caption);

    /// "<failures> de <ids> arquivo(s) não chegou aos demais destinos." and the reason,
    /// joined by a space; none without either.
    static std::optional<QString> summaryMessage(int failures, int successes, int ids, const std::optional<QString>& reason);

private:
    QCoro::Task<QList<qint64>> placeInFirst(qint64 conversationId, std::optional<QString> receiver,
                                            QList<SharedItem> items, QString caption);

    std::shared_ptr<MessagesRepository> m_messages;
    std::shared_ptr<ApiClient> m_api;
};
