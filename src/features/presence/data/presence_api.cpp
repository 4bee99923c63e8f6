/*
 * Sends the user's ping and reads a contact's presence over one shared HTTP client. The ping
 * swallows its failures, while the read turns an unusable reply into an exception before
 * Presence::fromJson sees it.
 */
#include "features/presence/data/presence_api.h"

#include "core/errors/app_exception.h"
#include "data/http/api_client.h"

#include <QUrlQuery>

PresenceApi::PresenceApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QCoro::Task<> PresenceApi::heartbeat()
{
    // The local copy keeps the client alive while the coroutine is suspended, even if this object
    // is destroyed meanwhile.
    auto api = m_api;
    try {
        const QString path = QStringLiteral("/api/ping.php");
        co_await api->post(path, QByteArray(), QByteArray());
    } catch (...) {
        // The next ping comes soon enough.
    }
}

QCoro::Task<Presence> PresenceApi::get(QString contact)
{
    auto api = m_api;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("contact"), contact);
    const QString path = QStringLiteral("/api/contact_presence.php");
    const HttpResponse reply = co_await api->get(path, query);
    if (!reply.json.isObject())
        throw ServerException(QStringLiteral("Resposta inesperada da presença."));
    const QJsonObject body = reply.json.toObject();
    const QJsonValue error = body.value(QStringLiteral("error"));
    // An "error" that is not a text, such as null or false, lets the reply through.
    if (error.isString())
        throw ServerException(QStringLiteral("Falha ao ler presença: ") + error.toString());
    co_return Presence::fromJson(contact, body);
}
