#pragma once

#include <QJsonObject>

#include <optional>

/// The answer to a test delivery of a webhook.
struct WebhookPingResult {
    /// True only for the JSON literal true.
    bool deliveredOk = false;
    /// What the webhook's endpoint answered; none when the reply has no status.
    std::optional<qint64> httpStatus;

    /// Throws JsonTypeError for a key of the wrong kind.
    static WebhookPingResult fromJson(const QJsonObject& json);
};
