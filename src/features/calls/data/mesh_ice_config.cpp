/*
 * Turns the server's ICE list into the configuration object for peer connections and caches it. A
 * call to fetch answers from the cache while that is fresh, else it asks the API and stores the
 * result; fetchOrEmpty wraps it for callers that must go on without servers.
 */
#include "features/calls/data/mesh_ice_config.h"

#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "features/calls/data/ice_config_api.h"

#include <QJsonArray>
#include <QPointer>

MeshIceConfig::MeshIceConfig(std::function<std::shared_ptr<IceConfigApi>()> api, std::shared_ptr<Clock> clock)
    : m_api(std::move(api))
    , m_clock(std::move(clock))
{
}

QCoro::Task<QJsonObject> MeshIceConfig::fetch()
{
    const qint64 now = m_clock->elapsedMs();
    // The limit itself is stale: stored at 10000 ms, the cache serves up to 309999 and a call at
    // 310000 fetches again.
    if (m_cache && now - m_cacheAtMs < kCacheMs) {
        const QJsonObject cached = *m_cache;
        co_return cached;
    }
    // This object may be deleted during the wait. The cache is then left alone, but the caller
    // still gets its configuration.
    QPointer<MeshIceConfig> self(this);
    const std::shared_ptr<IceConfigApi> api = m_api();
    auto fetching = api->fetch();
    const QList<IceServer> servers = co_await fetching;
    QJsonArray list;
    for (const IceServer& server : servers)
        list.append(server.toJson());
    const QJsonObject configuration{{QStringLiteral("iceServers"), list}};
    if (self) {
        m_cache = configuration;
        // The clock is read again so that the age counts from the reply, not from the request.
        m_cacheAtMs = m_clock->elapsedMs();
    }
    co_return configuration;
}

QCoro::Task<QJsonObject> MeshIceConfig::fetchOrEmpty()
{
    try {
        auto fetching = fetch();
        const QJsonObject configuration = co_await fetching;
        co_return configuration;
    } catch (...) {
        appLog().d(QStringLiteral("config ICE falhou (usando fallback vazio): %1")
                       .arg(ErrorCause::describeException(std::current_exception())));
    }
    co_return QJsonObject{{QStringLiteral("iceServers"), QJsonArray()}};
}
