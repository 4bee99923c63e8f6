#pragma once

#include "features/presence/domain/presence.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

/// The ping that keeps the signed-in user online.
class PresenceApiHeartbeat {
public:
    virtual ~PresenceApiHeartbeat() = default;
    /// POST "/api/ping.php"; never fails (every failure is ignored).
    virtual QCoro::Task<> heartbeat() = 0;
};

/// A contact's presence as the server knows it.
class PresenceApiLeitura {
public:
    virtual ~PresenceApiLeitura() = default;
    /// GET "/api/contact_presence.php?contact=<contact>". A reply that is not an object
    /// fails with ServerException "Resposta inesperada da presença."; one whose "error" is
    /// a text fails with ServerException "Falha ao ler presença: <error>"; failures of the
    /// HTTP client pass through.
    virtual QCoro::Task<Presence> get(QString contact) = 0;
};

/// Both over the HTTP client it is given (the session's: presenceApiProvider).
class PresenceApi final : public PresenceApiHeartbeat, public PresenceApiLeitura {
public:
    explicit PresenceApi(std::shared_ptr<ApiClient> api);

    QCoro::Task<> heartbeat() override;
    QCoro::Task<Presence> get(QString contact) override;

private:
    std::shared_ptr<ApiClient> m_api;
};
