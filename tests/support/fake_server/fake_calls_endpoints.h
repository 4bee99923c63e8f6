#pragma once

class FakeChatServer;

// "/api/call.php": POST "acao" iniciar, aceitar, recusar, sair and convidar; GET
// acao=estado and acao=historico; signalling and the ICE list through
// fake_call_signal_endpoints.h.
void installFakeCallsEndpoints(FakeChatServer& server);
