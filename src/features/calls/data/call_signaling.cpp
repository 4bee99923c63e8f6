/*
 * Sends and fetches a call's signalling messages over HTTP, and picks such messages out of
 * websocket events. Both requests follow one path: build the request, await the client, turn an
 * HttpError into an app exception, then check the reply object for an error text. A polled message
 * and a pushed one both end in CallSignal::fromJson, so the caller handles one type whichever way
 * it came.
 */
#include "features/calls/data/call_signaling.h"

#include "core/errors/app_exception.h"
#include "core/json/ordered_json.h"
#include "data/http/api_client.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace {

const QString kSignalingPath = QStringLiteral("/api/call.php");

/// A failed exchange: the reply's "error" text when it carried one (even empty), else the
/// network failure text.
[[noreturn]] void throwSignalingTransportFailure(const HttpError& error)
{
    // An HttpError may carry no response, so that is tested before its JSON is read. Without an
    // object holding an error text, control falls through to the network failure below.
    if (error.response() && error.response()->json.isObject()) {
        const QJsonValue text = error.response()->json.toObject().value(QStringLiteral("error"));
        if (text.isString())
            throw ServerException(text.toString(), error.statusCode());
    }
    throw NetworkException(QStringLiteral("Falha de rede."), error.statusCode());
}

/// The reply as an object (absent when it is none); a non-empty "error" text fails.
std::optional<QJsonObject> checkedSignalingReply(const HttpResponse& response)
{
    if (!response.json.isObject())
        return std::nullopt;
    const QJsonObject reply = response.json.toObject();
    const QJsonValue error = reply.value(QStringLiteral("error"));
    // Only the text decides here, not the status: {"error": ""} passes, while {"error": "ocupado"}
    // throws with that text.
    if (error.isString() && !error.toString().isEmpty())
        throw ServerException(error.toString(), response.statusCode);
    return reply;
}

} // namespace

CallSignaling::CallSignaling(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<> CallSignaling::send(qint64 callId, QString to, std::optional<OrderedJsonMembers> payload, QString type)
{
    // The local copy keeps the client alive while the request is pending, even if this object is
    // destroyed meanwhile.
    const std::shared_ptr<ApiClient> client = m_client;
    const QString payloadKey = QStringLiteral("payload");
    // The payload key is sent even when there is no payload. For call 7, "ana" and "pronto" the
    // members are acao "sinalizar", chamada_id 7, para "ana", tipo "pronto" and payload null.
    const QByteArray body = orderedJsonObject(
        {{QStringLiteral("acao"), QStringLiteral("sinalizar")},
         {QStringLiteral("chamada_id"), callId},
         {QStringLiteral("para"), to},
         {QStringLiteral("tipo"), type},
         payload ? OrderedJsonMember(payloadKey, *payload) : OrderedJsonMember(payloadKey, QJsonValue())});
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> pending = client->post(kSignalingPath, body, QByteArrayLiteral("application/json"));
        response = co_await std::move(pending);
    } catch (const HttpError& error) {
        throwSignalingTransportFailure(error);
    }
    // Called for its exception alone; a reply that is not an object counts as sent.
    checkedSignalingReply(response);
}

QCoro::Task<QList<CallSignal>> CallSignaling::poll(qint64 callId, qint64 since)
{
    const std::shared_ptr<ApiClient> client = m_client;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("acao"), QStringLiteral("sinais"));
    query.addQueryItem(QStringLiteral("chamada_id"), QString::number(callId));
    query.addQueryItem(QStringLiteral("desde"), QString::number(since));
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> pending = client->get(kSignalingPath, query);
        response = co_await std::move(pending);
    } catch (const HttpError& error) {
        throwSignalingTransportFailure(error);
    }
    QList<CallSignal> signals_;
    const std::optional<QJsonObject> reply = checkedSignalingReply(response);
    if (!reply)
        co_return signals_;
    const QJsonValue list = reply->value(QStringLiteral("sinais"));
    if (!list.isArray())
        co_return signals_;
    // Elements that are not objects are skipped, so the result can be shorter than the server's
    // list.
    for (const QJsonValue& item : list.toArray())
        if (item.isObject())
            signals_.append(CallSignal::fromJson(item.toObject()));
    co_return signals_;
}

std::optional<CallSignal> CallSignaling::fromWsEvent(const QJsonObject& event)
{
    const QJsonValue name = event.value(QLatin1String("event"));
    // An event of another name gives nullopt rather than an error, so a caller can pass in events
    // of other kinds.
    if (!name.isString() || name.toString() != QLatin1String("chamada:sinal"))
        return std::nullopt;
    const QJsonValue data = event.value(QLatin1String("data"));
    if (!data.isObject())
        return std::nullopt;
    return CallSignal::fromJson(data.toObject());
}
