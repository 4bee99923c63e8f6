#include "support/fake_server/fake_integrations_endpoints.h"

#include "support/fake_server/fake_chat_server.h"

namespace {

FakeResponse integrationRefusal(int status, const QString& error)
{
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), error}}, status);
}

FakeResponse interactiveReply(const FakeRequest& request, FakeServerState& state)
{
    if (request.method != "POST")
        return integrationRefusal(405, QStringLiteral("Método não suportado."));
    const QJsonObject body = request.json();
    const QJsonValue messageId = body.value(QStringLiteral("message_id"));
    const QJsonValue buttonId = body.value(QStringLiteral("button_id"));
    if (!messageId.isDouble() || messageId.toInteger() <= 0 || !buttonId.isString() || buttonId.toString().isEmpty())
        return integrationRefusal(400, QStringLiteral("Parâmetros inválidos."));
    if (!state.messages.find(messageId.toInteger()))
        return integrationRefusal(404, QStringLiteral("Mensagem não encontrada."));
    const auto refusal = state.integrations.refusals.constFind(buttonId.toString());
    if (refusal != state.integrations.refusals.cend())
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), refusal.value()}});
    state.integrations.replies.append(body);
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}});
}

} // namespace

void installFakeIntegrationsEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/integration_interactive_reply.php"), interactiveReply);
}
