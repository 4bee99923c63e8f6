#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// Bot and integration buttons ("/api/integration_interactive_reply.php"), and the
// integrations panel's records as the fake chat server keeps them, by company id.
struct FakeIntegrationsState {
    /// Every accepted button reply, as received: {"message_id", "button_id"}.
    QList<QJsonObject> replies;
    /// Button ids the integration refuses, with the error text it answers.
    QHash<QString, QString> refusals;

    /// Key objects as served: {"id", "label", "key_prefix", "scopes", "created_at",
    /// "revoked_at", "webhook_url", "has_webhook_secret"}; the webhook secret is kept in
    /// `webhookSecrets`, never served. A test may store values of any kind.
    QHash<qint64, QList<QJsonObject>> keys;
    /// Bot objects as served: {"id", "display_name", "slug", "avatar", "created_by_name",
    /// "disabled_at"}.
    QHash<qint64, QList<QJsonObject>> bots;
    /// The "/api/integration_usage.php" reply of each company.
    QHash<qint64, QJsonObject> usage;
    /// Key id to the secret its webhook deliveries are signed with.
    QHash<qint64, QString> webhookSecrets;
    /// Every one-time token handed out, so a test can look for it where it must not be.
    QList<QString> issuedTokens;
    qint64 nextId = 100;
    int serial = 0;
};
