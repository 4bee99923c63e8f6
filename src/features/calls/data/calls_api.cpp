/*
 * Sends a call's actions to one server path and turns the replies into calls and history entries.
 * Starting, answering and inviting go through post and then requireCall, which looks for an error
 * text before it reads the call. Declining and leaving share hangUp, which also needs the HTTP
 * status and so uses postForReply directly. State and history go through get, which checks for the
 * error text itself, so its callers look only at the data they want.
 */
#include "features/calls/data/calls_api.h"

#include "core/errors/app_exception.h"
#include "core/json/ordered_json.h"
#include "core/logger/app_logger.h"
#include "data/http/api_client.h"

#include <QJsonArray>

namespace {

const QString kPath = QStringLiteral("/api/call.php");

QString unexpectedReply()
{
    return QStringLiteral("Resposta inesperada do servidor.");
}

/// A failed exchange: the server's "error" text when its reply carried one, else the
/// network failure text.
[[noreturn]] void throwTransportFailure(const HttpError& error)
{
    // The response is missing when the exchange brought none back, so it is tested before its JSON
    // is read.
    if (error.response() && error.response()->json.isObject()) {
        const QJsonValue text = error.response()->json.toObject().value(QStringLiteral("error"));
        if (text.isString())
            throw ServerException(text.toString(), error.statusCode());
    }
    throw NetworkException(QStringLiteral("Falha de rede."), error.statusCode());
}

/// ring, answer and invite: a non-empty "error" fails; then the call object.
Call requireCall(const QJsonObject& reply)
{
    // The error is looked at before the call, so a reply holding both fails with the server's
    // text. An empty error text is passed over, and then the call object decides.
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isString() && !error.toString().isEmpty())
        throw ServerException(error.toString());
    const QJsonValue call = reply.value(QStringLiteral("chamada"));
    if (!call.isObject())
        throw ServerException(unexpectedReply());
    return Call::fromJson(call.toObject());
}

} // namespace

CallsApi::CallsApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<Call> CallsApi::ring(qint64 conversationId, CallKind kind, std::optional<QString> peer)
{
    OrderedJsonMembers body{{QStringLiteral("acao"), QStringLiteral("iniciar")},
                            {QStringLiteral("modo"), kind == CallKind::Video ? QStringLiteral("video") : QStringLiteral("audio")}};
    // The peer wins over the conversation. With id 12 and peer "ana" only contact is sent; with id
    // 12 and no peer, conversation_id 12 is sent; with id 0 and an empty peer the exception is
    // raised before any request. As this is a coroutine, the caller meets that exception when it
    // awaits the task.
    if (peer && !peer->isEmpty())
        body.append({QStringLiteral("contact"), *peer});
    else if (conversationId >= 1)
        body.append({QStringLiteral("conversation_id"), conversationId});
    else
        throw AppException(QStringLiteral("Informe conversation_id ou peer."));
    QCoro::Task<QJsonObject> pending = post(body);
    const QJsonObject reply = co_await std::move(pending);
    co_return requireCall(reply);
}

QCoro::Task<Call> CallsApi::answer(qint64 callId)
{
    QCoro::Task<QJsonObject> pending =
        post({{QStringLiteral("acao"), QStringLiteral("aceitar")}, {QStringLiteral("chamada_id"), callId}});
    const QJsonObject reply = co_await std::move(pending);
    co_return requireCall(reply);
}

QCoro::Task<> CallsApi::decline(qint64 callId)
{
    // The first text is the action the server reads, the second only names the operation in the
    // log line.
    QCoro::Task<> pending = hangUp(QStringLiteral("recusar"), QStringLiteral("calls.decline"), callId);
    co_await std::move(pending);
}

QCoro::Task<> CallsApi::leave(qint64 callId)
{
    QCoro::Task<> pending = hangUp(QStringLiteral("sair"), QStringLiteral("calls.leave"), callId);
    co_await std::move(pending);
}

// The local hang-up goes ahead whatever the server answers, so a refusal (a status that is
// not 2xx, or an "error" text) fails nothing; it is logged, as the server may still count
// this user in the call.
QCoro::Task<> CallsApi::hangUp(QString action, QString tag, qint64 callId)
{
    // Only a usable reply is forgiven below. A failed exchange, or a reply that is not an object,
    // still raises here and reaches the caller of decline or leave.
    QCoro::Task<PostReply> pending =
        postForReply({{QStringLiteral("acao"), action}, {QStringLiteral("chamada_id"), callId}});
    const PostReply reply = co_await std::move(pending);
    const QJsonValue error = reply.object.value(QStringLiteral("error"));
    // Trimming makes an error text of blanks count as none, and an error value that is not a
    // string is ignored.
    const QString errorText = error.isString() ? error.toString().trimmed() : QString();
    // The status counts on its own: a 409 with an empty object is logged as refused, and so is a
    // 200 with an error text.
    const bool accepted = reply.status >= 200 && reply.status < 300;
    if (accepted && errorText.isEmpty())
        co_return;
    // The server's text goes in last because each arg call replaces the lowest-numbered
    // placeholder left in the whole string. Put in earlier, a "%3" inside that text could be
    // replaced by a later value.
    appLog().w(QStringLiteral("%1 refused by the server (call %2, HTTP %3)%4; hanging up locally anyway")
                   .arg(tag)
                   .arg(callId)
                   .arg(reply.status)
                   .arg(errorText.isEmpty() ? QString() : QStringLiteral(": ") + errorText));
}

QCoro::Task<Call> CallsApi::invite(qint64 callId, QString username)
{
    QCoro::Task<QJsonObject> pending = post({{QStringLiteral("acao"), QStringLiteral("convidar")},
                                             {QStringLiteral("chamada_id"), callId},
                                             {QStringLiteral("usuario"), username}});
    const QJsonObject reply = co_await std::move(pending);
    co_return requireCall(reply);
}

QCoro::Task<Call> CallsApi::estado(qint64 callId)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("acao"), QStringLiteral("estado"));
    query.addQueryItem(QStringLiteral("chamada_id"), QString::number(callId));
    QCoro::Task<QJsonObject> pending = get(query);
    const QJsonObject reply = co_await std::move(pending);
    // An error text has already been raised by get, so all that is left to check is that the call
    // is there.
    const QJsonValue call = reply.value(QStringLiteral("chamada"));
    if (!call.isObject())
        throw ServerException(unexpectedReply());
    co_return Call::fromJson(call.toObject());
}

QCoro::Task<QList<CallHistoryEntry>> CallsApi::fetchHistory(std::optional<QString> contact)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("acao"), QStringLiteral("historico"));
    if (contact && !contact->isEmpty())
        query.addQueryItem(QStringLiteral("contact"), *contact);
    QCoro::Task<QJsonObject> pending = get(query);
    const QJsonObject reply = co_await std::move(pending);
    QList<CallHistoryEntry> entries;
    const QJsonValue items = reply.value(QStringLiteral("items"));
    // A reply without an items list gives an empty history, not a failure, unlike a missing call
    // in estado.
    if (!items.isArray())
        co_return entries;
    // One moment is taken for the whole list, so the entries are all read against the same time
    // even if the clock passes midnight during the loop.
    const QDateTime now = QDateTime::currentDateTime();
    // Elements that are not objects are skipped, but one with a value of the wrong kind raises and
    // the whole fetch fails.
    for (const QJsonValue& item : items.toArray())
        if (item.isObject())
            entries.append(CallHistoryEntry::fromJson(item.toObject(), now));
    co_return entries;
}

// Drops the status and does not look at the error text, so a caller must check the object itself,
// as requireCall does.
QCoro::Task<QJsonObject> CallsApi::post(OrderedJsonMembers body)
{
    QCoro::Task<PostReply> pending = postForReply(std::move(body));
    const PostReply reply = co_await std::move(pending);
    co_return reply.object;
}

QCoro::Task<CallsApi::PostReply> CallsApi::postForReply(OrderedJsonMembers body)
{
    // Holds the client for the length of the request, so the code after the wait does not depend
    // on this object still existing.
    const std::shared_ptr<ApiClient> client = m_client;
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> pending = client->post(kPath, orderedJsonObject(body), QByteArrayLiteral("application/json"));
        response = co_await std::move(pending);
    } catch (const HttpError& error) {
        throwTransportFailure(error);
    }
    // Any status below 500 is read like a success: what counts is the reply object.
    if (!response.json.isObject())
        throw ServerException(unexpectedReply(), response.statusCode);
    // The status travels with the object because hangUp judges both.
    const PostReply reply{response.json.toObject(), response.statusCode};
    co_return reply;
}

QCoro::Task<QJsonObject> CallsApi::get(QUrlQuery query)
{
    const std::shared_ptr<ApiClient> client = m_client;
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> pending = client->get(kPath, query);
        response = co_await std::move(pending);
    } catch (const HttpError& error) {
        throwTransportFailure(error);
    }
    if (!response.json.isObject())
        throw ServerException(unexpectedReply(), response.statusCode);
    const QJsonObject reply = response.json.toObject();
    const QJsonValue error = reply.value(QStringLiteral("error"));
    // Stricter than requireCall: a string under "error" fails the request even when it is empty,
    // so {"error": "", "items": []} raises instead of giving an empty history.
    if (error.isString())
        throw ServerException(error.toString(), response.statusCode);
    co_return reply;
}
