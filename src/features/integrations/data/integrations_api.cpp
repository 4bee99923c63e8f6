/*
 * Talks to the server's integration endpoints for API keys, bots, bot tokens, webhooks and usage.
 * An operation passes a query or JSON body through get or send, and both end in answerOf, where a
 * reply becomes either a JSON object or an AppException with a message for the user. The operation
 * then picks its fields out of that object. Calls share just the HTTP client and keep no results
 * here.
 */
#include "features/integrations/data/integrations_api.h"

#include "core/errors/app_exception.h"
#include "core/json/json_strict.h"
#include "core/json/ordered_json.h"
#include "data/http/api_client.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kKeysPath = QStringLiteral("/api/integration_keys.php");
const QString kBotsPath = QStringLiteral("/api/integration_bots.php");
const QString kBotTokensPath = QStringLiteral("/api/integration_bot_tokens.php");
const QString kWebhookPingPath = QStringLiteral("/api/integration_webhook_ping.php");
const QString kUsagePath = QStringLiteral("/api/integration_usage.php");

// Prefers the JSON already attached to the reply and parses the raw body when there is none.
// Undefined stands for a body that isn't JSON, which lets mapFailure and asMap treat it like any
// other non-object.
QJsonValue integrationsReplyJson(const HttpResponse& reply)
{
    if (!reply.json.isUndefined())
        return reply.json;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

} // namespace

IntegrationsApi::IntegrationsApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

// Picks the most specific text available: a string "message", then a string "error", then the
// status. An HTML page sent with 502 ends as "Erro HTTP 502.", and so does {"error": true} with
// that status, because a non-string is passed over.
QString IntegrationsApi::mapFailure(const std::optional<HttpResponse>& reply)
{
    if (!reply)
        return QStringLiteral("Falha de rede.");
    const QJsonValue body = integrationsReplyJson(*reply);
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        if (object.value(QStringLiteral("message")).isString())
            return object.value(QStringLiteral("message")).toString();
        if (object.value(QStringLiteral("error")).isString())
            return object.value(QStringLiteral("error")).toString();
    }
    return QStringLiteral("Erro HTTP %1.").arg(reply->statusCode);
}

// Needs an object even where the caller ignores the result, so revokeKey fails on a successful
// reply whose body is a bare array.
QJsonObject IntegrationsApi::asMap(const HttpResponse& reply)
{
    const QJsonValue body = integrationsReplyJson(reply);
    if (!body.isObject())
        throw AppException(QStringLiteral("Resposta inesperada do servidor."));
    return body.toObject();
}

// Lenient where asMap is strict: [{"id": 1}, 5, null] gives one object, and a missing "keys" or
// "bots" member gives an empty list, which looks the same as a company without entries.
QList<QJsonObject> IntegrationsApi::asList(const QJsonValue& value)
{
    QList<QJsonObject> objects;
    if (!value.isArray())
        return objects;
    for (const QJsonValue& element : value.toArray())
        if (element.isObject())
            objects << element.toObject();
    return objects;
}

QCoro::Task<QJsonObject> IntegrationsApi::get(QString path, qint64 companyId)
{
    // The copy lives in the coroutine's frame, so the client stays alive while the request is
    // pending even if this object goes away.
    const std::shared_ptr<ApiClient> client = m_client;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("company_id"), QString::number(companyId));
    co_return co_await answerOf(client->get(path, query));
}

// Sorts the outcome into an HttpError, a reply with a failing status, and a success. The first two
// go through mapFailure, so callers see the same AppException whether the client throws on a bad
// status or returns it.
QCoro::Task<QJsonObject> IntegrationsApi::answerOf(QCoro::Task<HttpResponse> pending)
{
    std::optional<HttpResponse> reply;
    std::optional<HttpError> failure;
    try {
        reply = co_await std::move(pending);
    } catch (const HttpError& error) {
        failure = error;
    }
    if (failure)
        throw AppException(mapFailure(failure->response()));
    if (!reply->isSuccess())
        throw AppException(mapFailure(reply));
    co_return asMap(*reply);
}

QCoro::Task<QJsonObject> IntegrationsApi::send(QByteArray method, QString path, QByteArray body)
{
    const std::shared_ptr<ApiClient> client = m_client;
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.body = body;
    request.setHeader("Content-Type", "application/json");
    co_return co_await answerOf(client->send(request));
}

QCoro::Task<QList<QJsonObject>> IntegrationsApi::listKeys(qint64 companyId)
{
    QCoro::Task<QJsonObject> pending = get(kKeysPath, companyId);
    const QJsonObject reply = co_await std::move(pending);
    co_return asList(reply.value(QStringLiteral("keys")));
}

QCoro::Task<CreatedApiKey> IntegrationsApi::createKey(qint64 companyId, QString label)
{
    const QByteArray body = orderedJsonObject({{QStringLiteral("company_id"), companyId},
                                               {QStringLiteral("label"), label},
                                               {QStringLiteral("expires_in_days"), 90}});
    QCoro::Task<QJsonObject> pending = send("POST", kKeysPath, body);
    const QJsonObject reply = co_await std::move(pending);
    // These two reads check types and drop the values: a wrongly typed "id" or "expires_at" throws
    // before a token is handed out. An absent "token_once" gives an empty token.
    JsonStrict::integer(reply, QStringLiteral("id"));
    JsonStrict::text(reply, QStringLiteral("expires_at"));
    co_return CreatedApiKey{JsonStrict::text(reply, QStringLiteral("token_once")).value_or(QString())};
}

QCoro::Task<> IntegrationsApi::revokeKey(qint64 companyId, qint64 keyId)
{
    // Revoking is a PATCH on the same path as the webhook changes; the "revoke" member sets it
    // apart.
    const QByteArray body = orderedJsonObject(
        {{QStringLiteral("company_id"), companyId}, {QStringLiteral("id"), keyId}, {QStringLiteral("revoke"), true}});
    QCoro::Task<QJsonObject> pending = send("PATCH", kKeysPath, body);
    co_await std::move(pending);
}

QCoro::Task<QList<QJsonObject>> IntegrationsApi::listBots(qint64 companyId)
{
    QCoro::Task<QJsonObject> pending = get(kBotsPath, companyId);
    const QJsonObject reply = co_await std::move(pending);
    co_return asList(reply.value(QStringLiteral("bots")));
}

QCoro::Task<QJsonObject> IntegrationsApi::createBot(qint64 companyId, QString displayName, QString slug)
{
    const QByteArray body = orderedJsonObject({{QStringLiteral("company_id"), companyId},
                                               {QStringLiteral("slug"), slug},
                                               {QStringLiteral("display_name"), displayName}});
    QCoro::Task<QJsonObject> pending = send("POST", kBotsPath, body);
    co_return co_await std::move(pending);
}

QCoro::Task<> IntegrationsApi::deleteBot(qint64 botId, qint64 companyId)
{
    // The bot is switched off with a flag, and no DELETE is sent. This signature takes the bot id
    // before the company id, the reverse of revokeKey; both are qint64, so swapped arguments still
    // compile.
    const QByteArray body = orderedJsonObject(
        {{QStringLiteral("company_id"), companyId}, {QStringLiteral("id"), botId}, {QStringLiteral("disabled"), true}});
    QCoro::Task<QJsonObject> pending = send("PATCH", kBotsPath, body);
    co_await std::move(pending);
}

QCoro::Task<CreatedBotToken> IntegrationsApi::regenerateBotToken(qint64 botId, qint64 companyId)
{
    // The bot travels as "bot_id" here, while deleteBot sends it as "id".
    const QByteArray body = orderedJsonObject({{QStringLiteral("company_id"), companyId}, {QStringLiteral("bot_id"), botId}});
    QCoro::Task<QJsonObject> pending = send("POST", kBotTokensPath, body);
    const QJsonObject reply = co_await std::move(pending);
    JsonStrict::integer(reply, QStringLiteral("id"));
    co_return CreatedBotToken{JsonStrict::text(reply, QStringLiteral("token_once")).value_or(QString())};
}

QCoro::Task<> IntegrationsApi::upsertWebhook(qint64 companyId, qint64 keyId, std::optional<QString> secret, QString address)
{
    OrderedJsonMembers members{{QStringLiteral("company_id"), companyId},
                               {QStringLiteral("id"), keyId},
                               {QStringLiteral("webhook_url"), address}};
    // Without a secret the member is left out altogether, whereas one that is set but empty is
    // still sent.
    if (secret)
        members.append({QStringLiteral("webhook_shared_secret"), *secret});
    QCoro::Task<QJsonObject> pending = send("PATCH", kKeysPath, orderedJsonObject(members));
    co_await std::move(pending);
}

QCoro::Task<> IntegrationsApi::deleteWebhook(qint64 companyId, qint64 keyId)
{
    const QByteArray body = orderedJsonObject({{QStringLiteral("company_id"), companyId},
                                               {QStringLiteral("id"), keyId},
                                               {QStringLiteral("webhook_url"), QString()}});
    QCoro::Task<QJsonObject> pending = send("PATCH", kKeysPath, body);
    co_await std::move(pending);
}

QCoro::Task<WebhookPingResult> IntegrationsApi::testWebhook(qint64 companyId, qint64 keyId)
{
    const QByteArray body = orderedJsonObject({{QStringLiteral("company_id"), companyId}, {QStringLiteral("id"), keyId}});
    QCoro::Task<QJsonObject> pending = send("POST", kWebhookPingPath, body);
    const QJsonObject reply = co_await std::move(pending);
    co_return WebhookPingResult::fromJson(reply);
}

// Hands the object on as received, so reading its members is up to the caller.
QCoro::Task<QJsonObject> IntegrationsApi::getUsage(qint64 companyId)
{
    QCoro::Task<QJsonObject> pending = get(kUsagePath, companyId);
    co_return co_await std::move(pending);
}
