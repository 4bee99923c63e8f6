/*
 * Feeds webhooks into the shared listing model and runs the create, delete and test actions on
 * them. Each invokable action starts a matching `...Now` coroutine, which takes the repository and
 * company from the base class and awaits the service. Failures go out through `actionFailed`. A
 * successful create or delete triggers the base `reload`, so the list shows what the service holds
 * rather than a local edit, while a test reports through `pinged` and leaves the rows alone.
 */
#include "screens/integrations/webhooks_view_model.h"

#include "features/integrations/data/integrations_repository.h"
#include "features/integrations/domain/webhook_validation.h"

#include <QPointer>
#include <QRegularExpression>

// "keyId" must stay first because the base class uses the first role as the row key; the names
// must also match those filled in by `fetchRows`.
WebhooksViewModel::WebhooksViewModel(QObject* parent)
    : IntegrationsPageModel({"keyId", "webhookUrl", "eventsText", "active"}, parent)
{
}

QCoro::Task<Result<QList<QVariantMap>>> WebhooksViewModel::fetchRows(std::shared_ptr<IntegrationsRepository> repository,
                                                                    qint64 companyId)
{
    QCoro::Task<Result<QList<Webhook>>> pending = repository->listWebhooks(companyId);
    const Result<QList<Webhook>> webhooks = co_await std::move(pending);
    // The error is passed on with its cause, and the base reload then shows it and keeps the old
    // rows.
    if (webhooks.isErr())
        co_return Err(webhooks.error(), webhooks.cause());
    QList<QVariantMap> rows;
    for (const Webhook& webhook : webhooks.value())
        rows << QVariantMap{{QStringLiteral("keyId"), webhook.id},
                            {QStringLiteral("webhookUrl"), webhook.webhookUrl},
                            {QStringLiteral("eventsText"), webhook.events.join(QStringLiteral(", "))},
                            {QStringLiteral("active"), webhook.active}};
    co_return Ok(rows);
}

QStringList WebhooksViewModel::offeredEvents()
{
    return {QStringLiteral("integration.message.posted"), QStringLiteral("integration.interactive_reply"),
            QStringLiteral("integration.ping")};
}

qint64 WebhooksViewModel::keyIdOf(const QString& keyIdText)
{
    // The anchors demand that the whole trimmed text be an integer: " 42 " gives 42, while "4.2"
    // and "42a" give 0.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QString text = keyIdText.trimmed();
    if (!integer.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // Digits beyond the 64-bit range pass the pattern but fail the conversion, and also give 0.
    return ok ? id : 0;
}

QString WebhooksViewModel::draftError(const QString& address, const QString& keyIdText)
{
    if (const std::optional<QString> problem = WebhookValidation::validateUrl(address))
        return *problem;
    // Zero covers unreadable text as well as a typed 0, so one test rejects both along with
    // negative ids.
    if (keyIdOf(keyIdText) <= 0)
        return QStringLiteral("Indique o id da chave (Chaves API).");
    return QString();
}

QString WebhooksViewModel::pingText(const WebhookPingResult& result)
{
    // A delivery that got no HTTP status shows "?" in its place.
    return QStringLiteral("Ping %1 (HTTP %2).")
        .arg(result.deliveredOk ? QStringLiteral("entregue") : QStringLiteral("falhou"),
             result.httpStatus ? QString::number(*result.httpStatus) : QStringLiteral("?"));
}

void WebhooksViewModel::createWebhook(const QString& keyIdText, const QString& address, const QString& secret)
{
    // An unacceptable draft is dropped without a signal; the dialog learns the reason by calling
    // `draftError` itself.
    if (!draftError(address, keyIdText).isEmpty())
        return;
    createWebhookNow(keyIdOf(keyIdText), address.trimmed(), secret.trimmed());
}

void WebhooksViewModel::deleteWebhook(qint64 keyId)
{
    deleteWebhookNow(keyId);
}

void WebhooksViewModel::testWebhook(qint64 keyId)
{
    testWebhookNow(keyId);
}

// The strings are taken by value because the coroutine can outlive the caller's arguments.
QCoro::Task<> WebhooksViewModel::createWebhookNow(qint64 keyId, QString address, QString secret)
{
    QPointer<WebhooksViewModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = this->repository();
    if (!repository)
        co_return;
    // Trimmed here too, since this method can be called directly. A blank secret becomes an absent
    // value rather than an empty string; the address is passed on as received.
    const QString trimmedSecret = secret.trimmed();
    std::optional<QString> sent;
    if (!trimmedSecret.isEmpty())
        sent = trimmedSecret;
    QCoro::Task<Result<void>> pending = repository->createWebhook(companyId(), keyId, sent, address);
    const Result<void> set = co_await std::move(pending);
    if (!self)
        co_return;
    if (set.isErr())
        emit actionFailed(set.error());
    else
        reload();
}

QCoro::Task<> WebhooksViewModel::deleteWebhookNow(qint64 keyId)
{
    QPointer<WebhooksViewModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = this->repository();
    if (!repository)
        co_return;
    QCoro::Task<Result<void>> pending = repository->deleteWebhook(companyId(), keyId);
    const Result<void> removed = co_await std::move(pending);
    if (!self)
        co_return;
    // The row stays visible until the service has confirmed the removal and the reload has run.
    if (removed.isErr())
        emit actionFailed(removed.error());
    else
        reload();
}

QCoro::Task<> WebhooksViewModel::testWebhookNow(qint64 keyId)
{
    QPointer<WebhooksViewModel> self(this);
    const std::shared_ptr<IntegrationsRepository> repository = this->repository();
    if (!repository)
        co_return;
    QCoro::Task<Result<WebhookPingResult>> pending = repository->testWebhook(companyId(), keyId);
    const Result<WebhookPingResult> result = co_await std::move(pending);
    if (!self)
        co_return;
    // `actionFailed` is for a test request that itself failed. A test that ran but was not
    // delivered is still a successful result and arrives through `pinged` as "falhou".
    if (result.isErr())
        emit actionFailed(result.error());
    else
        emit pinged(pingText(result.value()));
}
