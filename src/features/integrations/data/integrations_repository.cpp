/*
 * Wraps the calls of IntegrationsApi so that a thrown failure comes back as an Err. An operation
 * builds a `work` function holding copies of the API pointer and its arguments;
 * runIntegrationsWork starts and awaits it and turns the outcome into a Result, with failureOf
 * sorting and logging what was thrown. Replies are read into domain types inside `work` too, so a
 * value of the wrong kind also ends as an Err. Only rotateKey runs two pieces of work, and only
 * createWebhook can refuse before any work starts.
 */
#include "features/integrations/data/integrations_repository.h"

#include "core/errors/app_exception.h"
#include "core/json/json_strict.h"
#include "core/logger/app_logger.h"
#include "features/integrations/data/integrations_api.h"
#include "features/integrations/domain/webhook_validation.h"

namespace {

/// Awaits `work` under `label`: its value is Ok, a failure the Err of failureOf.
template <typename T>
QCoro::Task<Result<T>> runIntegrationsWork(QString label, std::function<QCoro::Task<T>()> work)
{
    std::exception_ptr error;
    try {
        // `work` is taken by value and so lives in this coroutine's frame. A lambda that is itself
        // a coroutine reads its captures through the function object, which must therefore outlive
        // `pending`; with a reference parameter the captures could dangle.
        QCoro::Task<T> pending = work();
        if constexpr (std::is_void_v<T>) {
            co_await std::move(pending);
            co_return Ok();
        } else {
            T value = co_await std::move(pending);
            co_return Ok<T>{std::move(value)};
        }
    } catch (...) {
        error = std::current_exception();
    }
    co_return IntegrationsRepository::failureOf(label, error);
}

} // namespace

IntegrationsRepository::IntegrationsRepository(std::shared_ptr<IntegrationsApi> api)
    : m_api(std::move(api))
{
}

Err IntegrationsRepository::failureOf(const QString& label, const std::exception_ptr& error)
{
    // Rethrowing tells the type behind the pointer apart. The pointer must not be null, which
    // runIntegrationsWork ensures by filling it inside its handler. An AppException returns from
    // its own branch; anything else passes the empty handler and reaches the generic text below.
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        appLog().w(label + QStringLiteral(" failed: ") + e.message());
        return Err(e.message(), ErrorCause::fromException(error));
    } catch (...) {
    }
    appLog().e(label + QStringLiteral(" unexpected"), error);
    return Err(QStringLiteral("Falha inesperada."), ErrorCause::fromException(error));
}

QCoro::Task<Result<QList<ApiKey>>> IntegrationsRepository::listKeys(qint64 companyId)
{
    // Copied before the first suspension, so the request keeps the API alive even if this
    // repository is destroyed while the reply is pending. The other operations do the same.
    const auto api = m_api;
    std::function<QCoro::Task<QList<ApiKey>>()> work = [api, companyId]() -> QCoro::Task<QList<ApiKey>> {
        QCoro::Task<QList<QJsonObject>> pending = api->listKeys(companyId);
        const QList<QJsonObject> objects = co_await std::move(pending);
        QList<ApiKey> keys;
        // One object that fromJson rejects throws out of the loop, so the caller gets an Err and
        // no partial list.
        for (const QJsonObject& object : objects)
            keys << ApiKey::fromJson(object);
        co_return keys;
    };
    QCoro::Task<Result<QList<ApiKey>>> running = runIntegrationsWork(QStringLiteral("integrations.listKeys"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<CreatedApiKey>> IntegrationsRepository::createKey(qint64 companyId, QString label)
{
    const auto api = m_api;
    std::function<QCoro::Task<CreatedApiKey>()> work = [api, companyId, label] { return api->createKey(companyId, label); };
    QCoro::Task<Result<CreatedApiKey>> running = runIntegrationsWork(QStringLiteral("integrations.createKey"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<void>> IntegrationsRepository::revokeKey(qint64 companyId, qint64 keyId)
{
    const auto api = m_api;
    std::function<QCoro::Task<>()> work = [api, companyId, keyId] { return api->revokeKey(companyId, keyId); };
    QCoro::Task<Result<void>> running = runIntegrationsWork(QStringLiteral("integrations.revokeKey"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<KeyRotation>> IntegrationsRepository::rotateKey(qint64 companyId, qint64 keyId, QString label)
{
    const auto api = m_api;
    // Both steps run under this one label, so the label in the log does not tell a failed creation
    // from a failed revocation.
    const QString rotateLabel = QStringLiteral("integrations.rotateKey");
    std::function<QCoro::Task<CreatedApiKey>()> creating = [api, companyId, label] {
        return api->createKey(companyId, label);
    };
    QCoro::Task<Result<CreatedApiKey>> created = runIntegrationsWork(rotateLabel, creating);
    const Result<CreatedApiKey> newKey = co_await std::move(created);
    // Stops before the revocation: without a new key the old one must stay usable.
    if (newKey.isErr())
        co_return Err(newKey.error(), newKey.cause());
    std::function<QCoro::Task<>()> revoking = [api, companyId, keyId] { return api->revokeKey(companyId, keyId); };
    QCoro::Task<Result<void>> revoked = runIntegrationsWork(rotateLabel, revoking);
    const Result<void> oldKey = co_await std::move(revoked);
    // From here the result is Ok whatever the revocation did, because the caller must still
    // receive the new token, which the server gives only once. If the revocation is answered with
    // status 500 and no error text, the result carries the new key and revocationError "Erro HTTP
    // 500.".
    KeyRotation rotation{newKey.value(), std::nullopt};
    if (oldKey.isErr())
        rotation.revocationError = oldKey.error();
    co_return Ok(rotation);
}

QCoro::Task<Result<QList<Bot>>> IntegrationsRepository::listBots(qint64 companyId)
{
    const auto api = m_api;
    std::function<QCoro::Task<QList<Bot>>()> work = [api, companyId]() -> QCoro::Task<QList<Bot>> {
        QCoro::Task<QList<QJsonObject>> pending = api->listBots(companyId);
        const QList<QJsonObject> objects = co_await std::move(pending);
        QList<Bot> bots;
        for (const QJsonObject& object : objects)
            bots << Bot::fromJson(object);
        co_return bots;
    };
    QCoro::Task<Result<QList<Bot>>> running = runIntegrationsWork(QStringLiteral("integrations.listBots"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<qint64>> IntegrationsRepository::createBot(qint64 companyId, QString displayName, QString slug)
{
    const auto api = m_api;
    std::function<QCoro::Task<qint64>()> work = [api, companyId, displayName, slug]() -> QCoro::Task<qint64> {
        QCoro::Task<QJsonObject> pending = api->createBot(companyId, displayName, slug);
        const QJsonObject reply = co_await std::move(pending);
        // A reply without an id is not a failure here: the result is Ok with 0, so a caller has to
        // check the value before using it as a bot id.
        co_return JsonStrict::integer(reply, QStringLiteral("id")).value_or(0);
    };
    QCoro::Task<Result<qint64>> running = runIntegrationsWork(QStringLiteral("integrations.createBot"), work);
    co_return co_await std::move(running);
}

// The bot id comes first and the company id second, the reverse of the key operations. Both are
// qint64, so the compiler does not notice a swap.
QCoro::Task<Result<void>> IntegrationsRepository::deleteBot(qint64 botId, qint64 companyId)
{
    const auto api = m_api;
    std::function<QCoro::Task<>()> work = [api, botId, companyId] { return api->deleteBot(botId, companyId); };
    QCoro::Task<Result<void>> running = runIntegrationsWork(QStringLiteral("integrations.deleteBot"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<CreatedBotToken>> IntegrationsRepository::regenerateBotToken(qint64 botId, qint64 companyId)
{
    const auto api = m_api;
    std::function<QCoro::Task<CreatedBotToken>()> work = [api, botId, companyId] {
        return api->regenerateBotToken(botId, companyId);
    };
    QCoro::Task<Result<CreatedBotToken>> running =
        runIntegrationsWork(QStringLiteral("integrations.regenerateBotToken"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<QList<Webhook>>> IntegrationsRepository::listWebhooks(qint64 companyId)
{
    const auto api = m_api;
    std::function<QCoro::Task<QList<Webhook>>()> work = [api, companyId]() -> QCoro::Task<QList<Webhook>> {
        QCoro::Task<QList<QJsonObject>> pending = api->listKeys(companyId);
        const QList<QJsonObject> objects = co_await std::move(pending);
        QList<Webhook> webhooks;
        // A webhook is part of its key object, so the key list is filtered: three keys of which
        // one has an address give one webhook, whose id is that key's id.
        for (const QJsonObject& object : objects)
            if (const std::optional<Webhook> webhook = Webhook::fromKeyJson(object))
                webhooks << *webhook;
        co_return webhooks;
    };
    QCoro::Task<Result<QList<Webhook>>> running = runIntegrationsWork(QStringLiteral("integrations.listWebhooks"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<void>> IntegrationsRepository::createWebhook(qint64 companyId, qint64 keyId,
                                                                std::optional<QString> secret, QString address)
{
    // This Err bypasses runIntegrationsWork, so a refused address is not logged.
    if (const std::optional<QString> problem = WebhookValidation::validateUrl(address))
        co_return Err(*problem);
    const auto api = m_api;
    // validateUrl trims a copy of its own, so the address is trimmed again here; otherwise spaces
    // that passed the check would be sent.
    const QString trimmed = address.trimmed();
    std::function<QCoro::Task<>()> work = [api, companyId, keyId, secret, trimmed] {
        return api->upsertWebhook(companyId, keyId, secret, trimmed);
    };
    QCoro::Task<Result<void>> running = runIntegrationsWork(QStringLiteral("integrations.createWebhook"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<void>> IntegrationsRepository::deleteWebhook(qint64 companyId, qint64 keyId)
{
    const auto api = m_api;
    std::function<QCoro::Task<>()> work = [api, companyId, keyId] { return api->deleteWebhook(companyId, keyId); };
    QCoro::Task<Result<void>> running = runIntegrationsWork(QStringLiteral("integrations.deleteWebhook"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<WebhookPingResult>> IntegrationsRepository::testWebhook(qint64 companyId, qint64 keyId)
{
    const auto api = m_api;
    // An Ok result says only that the exchange with the server succeeded; whether the webhook took
    // the delivery is in deliveredOk.
    std::function<QCoro::Task<WebhookPingResult>()> work = [api, companyId, keyId] {
        return api->testWebhook(companyId, keyId);
    };
    QCoro::Task<Result<WebhookPingResult>> running = runIntegrationsWork(QStringLiteral("integrations.testWebhook"), work);
    co_return co_await std::move(running);
}

QCoro::Task<Result<QuotaSummary>> IntegrationsRepository::getQuota(qint64 companyId)
{
    const auto api = m_api;
    std::function<QCoro::Task<QuotaSummary>()> work = [api, companyId]() -> QCoro::Task<QuotaSummary> {
        QCoro::Task<QJsonObject> pending = api->getUsage(companyId);
        const QJsonObject reply = co_await std::move(pending);
        co_return QuotaSummary::fromJson(reply);
    };
    QCoro::Task<Result<QuotaSummary>> running = runIntegrationsWork(QStringLiteral("integrations.getQuota"), work);
    co_return co_await std::move(running);
}
