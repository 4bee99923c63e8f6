#pragma once

#include "core/json/ordered_json.h"
#include "features/calls/domain/call_signal.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

/// The transport of a call's signalling: session descriptions, ICE candidates and
/// readiness notices travel through the chat server ("/api/call.php").
///
/// `send` and `poll` fail with an AppException: the reply's non-empty "error" text, or for
/// a failed exchange the reply's "error" text (an empty one included) when there is one,
/// else "Falha de rede.". They neither log nor retry.
class CallSignaling {
public:
    explicit CallSignaling(std::shared_ptr<ApiClient> client);

    /// Sends one message of `type` to `to`; the payload object keeps its members' order, and
    /// without one (a "pronto") the payload is null.
    QCoro::Task<> send(qint64 callId, QString to, std::optional<OrderedJsonMembers> payload, QString type);
    /// The messages addressed to this user after the cursor `since`, in the server's order.
    /// A reply that is not an object, or whose "sinais" is not a list, gives none.
    QCoro::Task<QList<CallSignal>> poll(qint64 callId, qint64 since);

    /// A signal only when the event's "event" value is "chamada:sinal" (its "type" key is
    /// not read) and its "data" is a JSON object.
    static std::optional<CallSignal> fromWsEvent(const QJsonObject& event);

private:
    std::shared_ptr<ApiClient> m_client;
};
