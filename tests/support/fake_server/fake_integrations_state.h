#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// Replies to bot and integration buttons ("/api/integration_interactive_reply.php").
struct FakeIntegrationsState {
    /// Every accepted reply, as received: {"message_id", "button_id"}.
    QList<QJsonObject> replies;
    /// Button ids the integration refuses, with the error text it answers.
    QHash<QString, QString> refusals;
};
