/*
 * Answers forwarding requests and the list of frequent targets for the acting user. Forwarding
 * checks the message id and every destination, then records the request body in `state.forwards`;
 * it creates no messages, so a test looks there to see what was sent.
 */
#include "support/fake_server/fake_forward_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"

namespace {

// An unknown group arrives here as an empty object, has no members and gives false, so the caller
// answers 403 for it, not 404.
bool isGroupMember(const QJsonObject& group, const QString& user)
{
    for (const QJsonValue& m : group.value(QStringLiteral("members")).toArray())
        if (m.toObject().value(QStringLiteral("user_name")).toString() == user)
            return true;
    return false;
}

FakeResponse forward(const FakeRequest& request, FakeServerState& state)
{
    const QString me = actingUserOf(request, state);
    if (me.isEmpty())
        return notSignedIn();
    if (request.method != "POST")
        return refusal(405, QStringLiteral("Método não suportado."));
    const QJsonObject body = request.json();
    const QJsonValue messageId = body.value(QStringLiteral("message_id"));
    // A number sent as text, such as "12", is refused too, because the value has to be a JSON
    // number.
    if (!messageId.isDouble() || messageId.toInteger() <= 0)
        return refusal(400, QStringLiteral("message_id inválido."));
    // Only ids listed as missing are refused; the id is not looked up among the stored messages.
    if (state.missingMessageIds.contains(messageId.toInteger()))
        return refusal(404, QStringLiteral("Mensagem não encontrada."));
    const QJsonArray receivers = body.value(QStringLiteral("receivers")).toArray();
    const QJsonArray groups = body.value(QStringLiteral("conversation_ids")).toArray();
    if (receivers.isEmpty() && groups.isEmpty())
        return refusal(400, QStringLiteral("Escolha ao menos um destino."));
    // All destinations are checked before anything is recorded, so one bad name or group refuses
    // the whole request.
    for (const QJsonValue& r : receivers)
        if (!fakeUserExists(state, r.toString()))
            return refusal(404, QStringLiteral("Usuário não encontrado: ") + r.toString());
    for (const QJsonValue& g : groups)
        if (!isGroupMember(state.groups.value(g.toInteger()), me))
            return refusal(403, QStringLiteral("Sem acesso ao grupo %1.").arg(g.toInteger()));
    state.forwards.append(body);
    // The count is the sum of both lists: two receivers and one group give 3.
    return success({{QStringLiteral("forwarded"), receivers.size() + groups.size()}});
}

} // namespace

void installFakeForwardEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/forward.php"), forward);
    server.handle(QStringLiteral("/api/frequent_targets.php"), [](const FakeRequest& request, FakeServerState& state) {
        const QString me = actingUserOf(request, state);
        if (me.isEmpty())
            return notSignedIn();
        return FakeResponse::json(QJsonObject{{QStringLiteral("frequentes"), state.frequentTargets.value(me)}});
    });
}
