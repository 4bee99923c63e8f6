#pragma once

#include "core/result/result.h"
#include "features/integrations/domain/api_key.h"
#include "features/integrations/domain/bot.h"
#include "features/integrations/domain/created_api_key.h"
#include "features/integrations/domain/created_bot_token.h"
#include "features/integrations/domain/key_rotation.h"
#include "features/integrations/domain/quota_summary.h"
#include "features/integrations/domain/webhook.h"
#include "features/integrations/domain/webhook_ping_result.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class IntegrationsApi;

/// The integrations panel's operations as Results; it never throws. Each operation runs
/// under a label ("integrations.listKeys"...): an AppException becomes Err with its
/// message and the warning "<label> failed: <message>"; any other failure (a reply value
/// of the wrong kind) becomes Err "Falha inesperada." and the error line "<label>
/// unexpected". Nothing is retried. No token, secret or body ever reaches the log.
class IntegrationsRepository : public std::enable_shared_from_this<IntegrationsRepository> {
public:
    explicit IntegrationsRepository(std::shared_ptr<IntegrationsApi> api);

    QCoro::Task<Result<QList<ApiKey>>> listKeys(qint64 companyId);
    QCoro::Task<Result<CreatedApiKey>> createKey(qint64 companyId, QString label);
    QCoro::Task<Result<void>> revokeKey(qint64 companyId, qint64 keyId);
    /// Creates a new key with the label first and revokes the old one only once the new
    /// one exists. A failed creation is the Err (the old key stays active); a failed
    /// revocation is Ok with the new key and `revocationError` set.
    QCoro::Task<Result<KeyRotation>> rotateKey(qint64 companyId, qint64 keyId, QString label);
    QCoro::Task<Result<QList<Bot>>> listBots(qint64 companyId);
    /// The new bot's id, 0 when the reply has none.
    QCoro::Task<Result<qint64>> createBot(qint64 companyId, QString displayName, QString slug);
    QCoro::Task<Result<void>> deleteBot(qint64 botId, qint64 companyId);
    QCoro::Task<Result<CreatedBotToken>> regenerateBotToken(qint64 botId, qint64 companyId);
    /// The webhooks of the keys that carry an address, in the keys' order.
    QCoro::Task<Result<QList<Webhook>>> listWebhooks(qint64 companyId);
    /// Checks the address first (its text is the Err, nothing is sent), then sets the
    /// trimmed address and, when given, the secret.
    QCoro::Task<Result<void>> createWebhook(qint64 companyId, qint64 keyId, std::optional<QString> secret, QString address);
    QCoro::Task<Result<void>> deleteWebhook(qint64 companyId, qint64 keyId);
    QCoro::Task<Result<WebhookPingResult>> testWebhook(qint64 companyId, qint64 keyId);
    QCoro::Task<Result<QuotaSummary>> getQuota(qint64 companyId);

    /// The Err of a failure caught under `label`, logged as the class says.
    static Err failureOf(const QString& label, const std::exception_ptr& error);

private:
    std::shared_ptr<IntegrationsApi> m_api;
};
