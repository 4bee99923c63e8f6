/*
 * Derives a webhook from the fields of an API key object.
 */
#include "features/integrations/domain/webhook.h"

#include "core/json/json_strict.h"

std::optional<Webhook> Webhook::fromKeyJson(const QJsonObject& key)
{
    const QString address = JsonStrict::text(key, QStringLiteral("webhook_url")).value_or(QString());
    // Returns before the id is read, so a key without an address never fails here over its "id".
    if (address.isEmpty())
        return std::nullopt;
    Webhook webhook;
    webhook.id = JsonStrict::integer(key, QStringLiteral("id")).value_or(0);
    webhook.webhookUrl = address;
    // A fixed list; the key object is not asked for its events.
    webhook.events = {QStringLiteral("integration.message.posted")};
    const QJsonValue revoked = key.value(QStringLiteral("revoked_at"));
    // A missing or null "revoked_at" means active; a value of any other kind means revoked.
    webhook.active = revoked.isUndefined() || revoked.isNull();
    return webhook;
}
