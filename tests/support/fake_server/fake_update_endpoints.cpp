// The update manifest of the fake chat server.

#include "support/fake_server/fake_chat_server.h"

void installFakeUpdateEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/public/update/latest.json"), [](const FakeRequest&, FakeServerState& state) {
        if (!state.updateManifest)
            return FakeResponse::text("not found", 404);
        return FakeResponse::json(*state.updateManifest);
    });
}
