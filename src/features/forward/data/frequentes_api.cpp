/*
 * Fetches the frequent recipients and answers failures with an empty list, so a caller cannot tell
 * a failed exchange from a user who has none.
 */
#include "features/forward/data/frequentes_api.h"

#include "data/http/api_client.h"

#include <QJsonArray>

FrequentesApi::FrequentesApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<QList<QJsonObject>> FrequentesApi::listar()
{
    // The local copy keeps the client alive while the coroutine is suspended, even if this object
    // is destroyed meanwhile.
    const std::shared_ptr<ApiClient> client = m_client;
    QList<QJsonObject> frequentes;
    try {
        QCoro::Task<HttpResponse> pending = client->get(QStringLiteral("/api/frequent_targets.php"));
        const HttpResponse reply = co_await std::move(pending);
        const QJsonValue list = reply.json.toObject().value(QStringLiteral("frequentes"));
        if (reply.isSuccess() && list.isArray())
            for (const QJsonValue& item : list.toArray())
                if (item.isObject())
                    frequentes.append(item.toObject());
    } catch (...) {
        // Drops what was gathered before the exception, so no partial list is returned.
        frequentes.clear();
    }
    co_return frequentes;
}
