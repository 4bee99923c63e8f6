/*
 * Asks the chat server for the ICE servers of a call and gives a usable list in any case. The
 * reply is read leniently, and a failure, a reply of another shape and an empty list all end in
 * the same fallback.
 */
#include "features/calls/data/ice_config_api.h"

#include "data/http/api_client.h"

#include <QJsonArray>
#include <QUrlQuery>

IceConfigApi::IceConfigApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<QList<IceServer>> IceConfigApi::fetch()
{
    const std::shared_ptr<ApiClient> client = m_client;
    QList<IceServer> servers;
    try {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("acao"), QStringLiteral("ice_config"));
        QCoro::Task<HttpResponse> pending = client->get(QStringLiteral("/api/call.php"), query);
        const HttpResponse response = co_await std::move(pending);
        // Reading a missing key is harmless: it gives an undefined value, which fails the list
        // test below.
        const QJsonValue list = response.json.toObject().value(QStringLiteral("iceServers"));
        if (response.json.isObject() && list.isArray())
            for (const QJsonValue& item : list.toArray())
                if (item.isObject())
                    servers.append(IceServer::fromJson(item.toObject()));
    } catch (...) {
        // Any failure at all gives the fallback list; the call goes ahead on public STUN.
        servers.clear();
    }
    // Tested after the try, so a successful reply with no usable entry gets the fallback too.
    if (servers.isEmpty())
        servers = IceServer::fallback();
    co_return servers;
}
