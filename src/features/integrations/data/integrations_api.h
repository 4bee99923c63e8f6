#pragma once

#include "core/errors/http_error.h"
#include "features/integrations/domain/created_api_key.h"
#include "features/integrations/domain/created_bot_token.h"
#include "features/integrations/domain/webhook_ping_result.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

/// The integration endpoints of the server, each scoped to one company: its id travels as
/// "company_id", in the query of a GET and as the first key of a POST or PATCH body.
///
/// Any reply outside 200..299, and any failure of the HTTP client, throws AppException
/// with the text of `mapFailure`; a body that is not a JSON object throws AppException
/// "Resposta inesperada do servidor.". Nothing here logs a request or a reply: the
/// bodies carry one-time tokens and webhook secrets.
class IntegrationsApi {
public:
    explicit IntegrationsApi(std::shared_ptr<ApiClient> client);

    /// The key objects of "keys" (elements that are not objects dropped).
    QCoro::Task<QList<QJsonObject>> listKeys(qint64 companyId);
    /// A key valid for 90 days.
    QCoro::Task<CreatedApiKey> createKey(qint64 companyId, QString label);
    QCoro::Task<> revokeKey(qint64 companyId, qint64 keyId);
    QCoro::Task<QList<QJsonObject>> listBots(qint64 companyId);
    /// The whole reply object.
    QCoro::Task<QJsonObject> createBot(qint64 companyId, QString displayName, QString slug);
    /// Marks the bot disabled.
    QCoro::Task<> deleteBot(qint64 botId, qint64 companyId);
    QCoro::Task<CreatedBotToken> regenerateBotToken(qint64 botId, qint64 companyId);
    /// Sets the key's webhook address, and its secret only when one is given.
    QCoro::Task<> upsertWebhook(qint64 companyId, qint64 keyId, std::optional<QString> secret, QString address);
    /// Clears the key's webhook address.
    QCoro::Task<> deleteWebhook(qint64 companyId, qint64 keyId);
    QCoro::Task<WebhookPingResult> testWebhook(qint64 companyId, qint64 keyId);
    /// The whole reply object.
    QCoro::Task<QJsonObject> getUsage(qint64 companyId);

    /// The text of a failed exchange, in this order: no reply "Falha de rede."; a reply
    /// object's "message" text; its "error" text; "Erro HTTP <status>.".
    static QString mapFailure(const std::optional<HttpResponse>& reply);
    /// The reply object, or AppException "Resposta inesperada do servidor.".
    static QJsonObject asMap(const HttpResponse& reply);
    /// The elements of a list that are objects, in order; nothing for another value.
    static QList<QJsonObject> asList(const QJsonValue& value);

private:
    QCoro::Task<QJsonObject> get(QString path, qint64 companyId);
    QCoro::Task<QJsonObject> send(QByteArray method, QString path, QByteArray body);
    // The reply as a JSON object; a transport failure or a status outside 2xx as the
    // mapped AppException.
    static QCoro::Task<QJsonObject> answerOf(QCoro::Task<HttpResponse> pending);

    std::shared_ptr<ApiClient> m_client;
};
