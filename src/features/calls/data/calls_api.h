#pragma once

#include "core/json/ordered_json.h"
#include "features/calls/domain/call.h"
#include "features/calls/domain/call_history_entry.h"
#include "features/calls/domain/call_kind.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <memory>
#include <optional>

class ApiClient;

/// The call actions of "/api/call.php" that are not signalling.
///
/// Failures are AppExceptions with the text for the user: the server's "error" text, "Falha
/// de rede." when the exchange failed without one, or "Resposta inesperada do servidor."
/// for a reply that cannot be used. A call object or history item with a value of the
/// wrong kind fails with JsonTypeError.
class CallsApi {
public:
    explicit CallsApi(std::shared_ptr<ApiClient> client);

    /// Starts a call with `peer` when that is not empty, else in the conversation. Without
    /// either (a conversation id below 1) nothing is sent and it fails with "Informe
    /// conversation_id ou peer.".
    QCoro::Task<Call> ring(qint64 conversationId, CallKind kind, std::optional<QString> peer);
    QCoro::Task<Call> answer(qint64 callId);
    /// Succeeds whatever the reply object says, so that the caller's local hang-up goes
    /// ahead; a refusal (a status other than 2xx, or an "error" text) is logged as a warning.
    QCoro::Task<> decline(qint64 callId);
    /// As decline: succeeds whatever the reply object says, logging a refusal.
    QCoro::Task<> leave(qint64 callId);
    QCoro::Task<Call> invite(qint64 callId, QString username);
    /// The server's state of a call.
    QCoro::Task<Call> estado(qint64 callId);
    /// The call history, with one contact only when given and not empty.
    QCoro::Task<QList<CallHistoryEntry>> fetchHistory(std::optional<QString> contact);

private:
    struct PostReply {
        QJsonObject object;
        int status = 0;
    };

    QCoro::Task<> hangUp(QString action, QString tag, qint64 callId);
    QCoro::Task<QJsonObject> post(OrderedJsonMembers body);
    QCoro::Task<PostReply> postForReply(OrderedJsonMembers body);
    QCoro::Task<QJsonObject> get(QUrlQuery query);

    std::shared_ptr<ApiClient> m_client;
};
