#pragma once

#include "support/fake_server/fake_request.h"
#include "support/fake_server/fake_response.h"
#include "support/fake_server/fake_server_state.h"

#include <optional>

class FakeChatServer;

// Call signalling of "/api/call.php": POST acao=sinalizar stores a signal from the acting
// user to "para" and pushes it as "chamada:sinal" to that user's signed-in live connections;
// GET acao=sinais
// answers the user's signals of a call after "desde"; GET acao=ice_config answers the
// configured ICE list. The calls endpoints hand these actions here; absent for any other.
std::optional<FakeResponse> fakeCallSignalResponse(FakeChatServer& server, const FakeRequest& request, FakeServerState& state,
                                                   const QString& me);

/// Stores a signal as if `from` had sent it; answers its id.
qint64 addFakeCallSignal(FakeServerState& state, qint64 callId, const QString& from, const QString& to, const QString& type,
                         const QJsonValue& payload);
