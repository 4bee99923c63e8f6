/*
 * Turns each contact operation into one HTTP request on a single path, told apart by method, query
 * and body. The public calls build the request with the helpers below and pass it to `_send`,
 * which awaits the client, turns failures and refusals into exceptions and returns the reply's
 * JSON object. The list calls then pick their array out of that object, while the others drop it.
 * No call retries or caches anything.
 */
#include "features/contacts/data/contacts_api.h"

#include "core/json/json_read.h"
#include "core/json/json_type_error.h"
#include "core/json/ordered_json.h"
#include "core/logger/app_logger.h"
#include "core/text/ecma_text.h"
#include "data/http/api_client.h"

#include <QJsonArray>

namespace {

const QString kPath = QStringLiteral("/api/contacts.php");

// For requests with a body; `getRequest` below is the counterpart that carries its parameters in
// the query and sets no content type.
HttpRequest jsonRequest(const QByteArray& method, const OrderedJsonMembers& body)
{
    HttpRequest request;
    request.method = method;
    request.path = kPath;
    request.body = orderedJsonObject(body);
    request.setHeader("Content-Type", "application/json");
    return request;
}

// The answer to a received request: "accept" or "decline".
HttpRequest answerRequest(const QString& requester, const QString& action)
{
    return jsonRequest("PUT", {{QStringLiteral("requester"), requester}, {QStringLiteral("action"), action}});
}

HttpRequest getRequest(const QUrlQuery& query)
{
    HttpRequest request;
    request.method = "GET";
    request.path = kPath;
    request.query = query;
    return request;
}

} // namespace

ContactsApi::ContactsApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QUrl ContactsApi::baseUrl() const
{
    return m_client->baseUrl();
}

QCoro::Task<QList<QJsonObject>> ContactsApi::list(std::optional<QString> query)
{
    QUrlQuery params;
    // Without a usable search text the "q" parameter is left out altogether: "  ana " sends q=ana,
    // while "   " asks for the plain list.
    const QString q = query ? EcmaText::trim(*query) : QString();
    if (!q.isEmpty())
        params.addQueryItem(QStringLiteral("q"), q);
    QCoro::Task<QJsonObject> pending = _send(getRequest(params));
    const QJsonObject body = co_await std::move(pending);
    co_return objectsOf(body.value(QStringLiteral("contacts")));
}

QCoro::Task<QList<QJsonObject>> ContactsApi::pendingIncoming()
{
    QUrlQuery params;
    params.addQueryItem(QStringLiteral("type"), QStringLiteral("requests"));
    QCoro::Task<QJsonObject> pending = _send(getRequest(params));
    const QJsonObject body = co_await std::move(pending);
    co_return objectsOf(body.value(QStringLiteral("requests")));
}

QCoro::Task<QList<QJsonObject>> ContactsApi::pendingSent()
{
    QUrlQuery params;
    params.addQueryItem(QStringLiteral("type"), QStringLiteral("sent_requests"));
    QCoro::Task<QJsonObject> pending = _send(getRequest(params));
    const QJsonObject body = co_await std::move(pending);
    // The reply's key is "sent", although the requested type is "sent_requests"; for received
    // requests the two words are the same.
    co_return objectsOf(body.value(QStringLiteral("sent")));
}

QCoro::Task<> ContactsApi::add(QString contact, std::optional<QString> note)
{
    OrderedJsonMembers body{{QStringLiteral("contact"), contact}};
    // The note is tested but not trimmed, so a note of spaces alone is still sent.
    if (note && !note->isEmpty())
        body.append({QStringLiteral("note"), *note});
    QCoro::Task<QJsonObject> pending = _send(jsonRequest("POST", body));
    co_await std::move(pending);
}

QCoro::Task<> ContactsApi::accept(QString requester)
{
    // The reply's content is not used, yet it must be a JSON object: `_send` fails otherwise, even
    // when the status says success.
    QCoro::Task<QJsonObject> pending = _send(answerRequest(requester, QStringLiteral("accept")));
    co_await std::move(pending);
}

QCoro::Task<> ContactsApi::decline(QString requester)
{
    QCoro::Task<QJsonObject> pending = _send(answerRequest(requester, QStringLiteral("decline")));
    co_await std::move(pending);
}

QCoro::Task<QJsonObject> ContactsApi::_send(HttpRequest request)
{
    // No member is read after the first wait, since the mapping functions are static; the local
    // pointer keeps the client alive until the reply is in.
    const std::shared_ptr<ApiClient> client = m_client; // the request outlives nothing else of this object
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> pending = client->send(std::move(request));
        response = co_await std::move(pending);
    } catch (const HttpError& error) {
        AppLogger::instance().w(QStringLiteral("ContactsApi falhou"), error);
        throw _mapHttpError(error);
    }
    if (!response.isSuccess()) {
        // A refusal (a 4xx, or a redirect that was not followed) is a failure with the
        // server's text, never a success.
        const ServerException refused = _mapHttpError(response.statusCode, response.json, QString());
        AppLogger::instance().w(QStringLiteral("ContactsApi falhou"), refused);
        throw refused;
    }
    // A body holding just the JSON value null counts as empty too, and so does a bodiless 204,
    // although its status is a success. The 500 is set here and is not the status the server sent.
    if (response.body.trimmed().isEmpty() || response.json.isNull())
        throw ServerException(QStringLiteral("Resposta vazia do servidor."), 500);
    if (!response.json.isObject())
        throw JsonTypeError(QStringLiteral("body"), QStringLiteral("an object"), response.json);
    co_return response.json.toObject();
}

ServerException ContactsApi::_mapHttpError(int statusCode, const QJsonValue& body, const QString& clientMessage)
{
    QString message;
    const QJsonObject object = body.toObject();
    // Only the type decides whether a key is used: with `{"error": true, "message": "Sem acesso"}`
    // and status 403, the "error" value is no string, so the result is "Sem acesso" with 403.
    if (body.isObject() && object.value(QStringLiteral("error")).isString())
        message = object.value(QStringLiteral("error")).toString();
    else if (body.isObject() && object.value(QStringLiteral("message")).isString())
        message = object.value(QStringLiteral("message")).toString();
    else if (!clientMessage.isEmpty())
        message = clientMessage;
    else
        message = QStringLiteral("Falha ao falar com o servidor.");
    return ServerException(message, statusCode);
}

ServerException ContactsApi::_mapHttpError(const HttpError& error)
{
    // Without a reply the body is Undefined, which is not an object, so the choice falls through
    // to the client's message.
    const QJsonValue body = error.response() ? error.response()->json : QJsonValue(QJsonValue::Undefined);
    return _mapHttpError(error.statusCode(), body, error.message());
}

QList<QJsonObject> ContactsApi::objectsOf(const QJsonValue& value)
{
    QList<QJsonObject> rows;
    // A missing key arrives here as Undefined and gives an empty list, so a caller cannot tell it
    // from an empty array. The order of the rows is kept.
    if (!value.isArray())
        return rows;
    for (const QJsonValue& item : value.toArray())
        if (item.isObject())
            rows.append(item.toObject());
    return rows;
}
