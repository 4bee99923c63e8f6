#pragma once

#include "features/calls/domain/ice_server.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

class ApiClient;

/// The STUN/TURN servers the chat server hands out (GET "/api/call.php?acao=ice_config").
class IceConfigApi {
public:
    explicit IceConfigApi(std::shared_ptr<ApiClient> client);
    virtual ~IceConfigApi() = default;

    /// The server's "iceServers" list (its map elements); the fallback list when the reply
    /// is no map, holds no list there, the list has no map, or anything failed. Never fails.
    virtual QCoro::Task<QList<IceServer>> fetch();

private:
    std::shared_ptr<ApiClient> m_client;
};
