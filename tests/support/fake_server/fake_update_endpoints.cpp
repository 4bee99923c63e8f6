// The update manifest of the fake chat server and the installers it points at.

#include "support/fake_server/fake_chat_server.h"

// Both handlers read the state at request time, so a test can add or remove a manifest or file
// while the server runs.
void installFakeUpdateEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/public/update/latest.json"), [](const FakeRequest&, FakeServerState& state) {
        if (!state.updateManifest)
            return FakeResponse::text("not found", 404);
        return FakeResponse::json(*state.updateManifest);
    });
    server.handle(QStringLiteral("/public/update/"), [](const FakeRequest& request, FakeServerState& state) {
        // Only the last path segment counts: "/public/update/x/kova-setup.exe" looks up
        // "kova-setup.exe", and a path ending in a slash looks up an empty name.
        const QString name = request.path.section(QLatin1Char('/'), -1);
        if (!state.updateFiles.contains(name))
            return FakeResponse::text("not found", 404);
        return FakeResponse::text(state.updateFiles.value(name), 200, "application/octet-stream");
    });
}
