#pragma once

#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class IceConfigApi;

/// The ICE servers a call's connections use, as the stack's configuration
/// {"iceServers": [...]}, fetched from the server and kept for kCacheMs on the clock.
class MeshIceConfig final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kCacheMs = 300'000;

    MeshIceConfig(std::function<std::shared_ptr<IceConfigApi>()> api, std::shared_ptr<Clock> clock);

    /// The cached configuration while fresh, else a fetched one; a failed fetch is raised.
    QCoro::Task<QJsonObject> fetch();
    /// As `fetch`, but a failure gives an empty server list (logged).
    QCoro::Task<QJsonObject> fetchOrEmpty();

private:
    std::function<std::shared_ptr<IceConfigApi>()> m_api;
    std::shared_ptr<Clock> m_clock;
    std::optional<QJsonObject> m_cache;
    qint64 m_cacheAtMs = 0;
};
