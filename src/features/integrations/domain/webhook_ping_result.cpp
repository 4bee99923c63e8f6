/*
 * Reads the reply to a webhook test delivery.
 */
#include "features/integrations/domain/webhook_ping_result.h"

#include "core/json/json_strict.h"

WebhookPingResult WebhookPingResult::fromJson(const QJsonObject& json)
{
    WebhookPingResult result;
    // Compared directly, not through JsonStrict, so 1 or the text "true" gives false without
    // throwing.
    result.deliveredOk = json.value(QStringLiteral("delivered_ok")) == QJsonValue(true);
    result.httpStatus = JsonStrict::integer(json, QStringLiteral("http_status"));
    JsonStrict::text(json, QStringLiteral("detail")); // read for its kind only
    return result;
}
