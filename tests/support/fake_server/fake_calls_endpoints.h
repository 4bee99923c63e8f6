#pragma once

class FakeChatServer;

// "/api/call.php" without signalling: POST "acao" iniciar, aceitar, recusar, sair and
// convidar; GET acao=estado and acao=historico.
void installFakeCallsEndpoints(FakeChatServer& server);
