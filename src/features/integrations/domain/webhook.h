#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

/// The webhook of one API key: the server keeps at most one address per key, as fields of
/// the key object.
struct Webhook {
    /// The id of the key that carries the webhook.
    qint64 id = 0;
    /// Never empty.
    QString webhookUrl;
    QStringList events;
    /// False once the key is revoked.
    bool active = true;

    /// The webhook of a key object, or none when the key has no address. Throws
    /// JsonTypeError for a key of the wrong kind.
    static std::optional<Webhook> fromKeyJson(const QJsonObject& key);

    bool operator==(const Webhook&) const = default;
};
