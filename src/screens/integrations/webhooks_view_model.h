#pragma once

#include "screens/integrations/integrations_page_model.h"
#include "features/integrations/domain/webhook_ping_result.h"

/// The webhooks page: the company's keys that carry an address, setting an address (and
/// optionally a signing secret) on a key, removing it and asking for a test delivery.
class WebhooksViewModel : public IntegrationsPageModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WebhooksViewModel(QObject* parent = nullptr);

    /// The event names the new-webhook dialog offers.
    Q_INVOKABLE static QStringList offeredEvents();
    /// The dialog's check of its fields, in order: the address's text, then "Indique o id
    /// da chave (Chaves API)." unless the key id is an integer above 0; empty when both
    /// are acceptable.
    Q_INVOKABLE static QString draftError(const QString& address, const QString& keyIdText);
    /// The key id field as an integer; a text that is not an integer gives 0.
    static qint64 keyIdOf(const QString& keyIdText);
    /// "Ping entregue (HTTP 200)." / "Ping falhou (HTTP ?).".
    static QString pingText(const WebhookPingResult& result);

    /// Sets the address on the key; a secret of blanks only is not sent.
    Q_INVOKABLE void createWebhook(const QString& keyIdText, const QString& address, const QString& secret);
    Q_INVOKABLE void deleteWebhook(qint64 keyId);
    Q_INVOKABLE void testWebhook(qint64 keyId);

    QCoro::Task<> createWebhookNow(qint64 keyId, QString address, QString secret);
    QCoro::Task<> deleteWebhookNow(qint64 keyId);
    QCoro::Task<> testWebhookNow(qint64 keyId);

signals:
    /// The outcome of a test delivery, for a snack bar.
    void pinged(const QString& text);

protected:
    QCoro::Task<Result<QList<QVariantMap>>> fetchRows(std::shared_ptr<IntegrationsRepository> repository,
                                                     qint64 companyId) override;
};
