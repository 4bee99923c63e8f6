// The presence endpoints of the fake chat server.

#include "support/fake_server/fake_chat_server.h"

// Answers two presence calls from the shared server state. A ping only raises a counter and
// reports success; a contact lookup returns the stored presence object as it is.
void installFakePresenceEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/ping.php"), [](const FakeRequest&, FakeServerState& state) {
        ++state.pings;
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}});
    });
    server.handle(QStringLiteral("/api/contact_presence.php"), [](const FakeRequest& request, FakeServerState& state) {
        // Lower-cased before the lookup, so "Ana" finds only an entry stored under "ana".
        const QString contact = request.query.queryItemValue(QStringLiteral("contact")).toLower();
        if (contact.isEmpty())
            return FakeResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("contato obrigatório")}}, 400);
        QJsonObject answer = state.presenceByUser.value(contact);
        // No entry and an empty stored object both read as offline.
        if (answer.isEmpty())
            answer = QJsonObject{{QStringLiteral("online"), false}, {QStringLiteral("last_seen"), QJsonValue::Null}};
        return FakeResponse::json(answer);
    });
}
