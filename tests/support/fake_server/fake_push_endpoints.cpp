/*
 * Keeps a table of device tokens for push messages, changed by one endpoint. A request must have
 * an acting user and then a non-blank token before its method is looked at, so an unsupported
 * method without a token is answered with 400, not 405.
 */
#include "support/fake_server/fake_push_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"

void installFakePushEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/native_fcm_register.php"), [](const FakeRequest& request, FakeServerState& state) {
        const QString me = actingUserOf(request, state);
        if (me.isEmpty())
            return notSignedIn();
        const QJsonObject body = request.json();
        const QString token = body.value(QStringLiteral("token")).toString().trimmed();
        if (token.isEmpty())
            return refusal(400, QStringLiteral("Token inválido."));
        if (request.method == "POST") {
            // The token is the key and the user part of the value, so one user can hold several
            // tokens.
            state.pushTokens.insert(token, QJsonObject{{QStringLiteral("user"), me},
                                                       {QStringLiteral("platform"), body.value(QStringLiteral("platform"))},
                                                       {QStringLiteral("push_render"), body.value(QStringLiteral("push_render"))}});
            return success();
        }
        if (request.method == "DELETE") {
            // Forgetting a token that was not registered also succeeds.
            state.pushTokens.remove(token);
            return success();
        }
        return refusal(405, QStringLiteral("Método não suportado."));
    });
}
