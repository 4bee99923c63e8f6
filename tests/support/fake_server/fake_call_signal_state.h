#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

// What the fake chat server keeps of call signalling and the ICE server list.
struct FakeCallSignalState {
    /// Every signal sent, oldest first: {"sinal_id", "chamada_id", "de", "para", "tipo",
    /// "payload"}. A test may add signals of its own.
    QList<QJsonObject> signalLog;
    qint64 nextSignalId = 1;
    /// The reply of GET acao=ice_config; absent: {"iceServers": []}.
    std::optional<QJsonValue> iceReply;
    /// Signals sent with these types are dropped (a lost message), not stored.
    QList<QString> dropTypes;
};
