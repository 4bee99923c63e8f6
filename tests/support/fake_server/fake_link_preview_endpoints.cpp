/*
 * Looks the address up exactly as the query gives it, so a stored page is found when its key is
 * the same text, down to a trailing slash.
 */
#include "support/fake_server/fake_link_preview_endpoints.h"

#include "support/fake_server/fake_chat_server.h"

void installFakeLinkPreviewEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/link_preview.php"), [](const FakeRequest& request, FakeServerState& state) {
        if (request.method != "GET")
            return FakeResponse::failure(QStringLiteral("Método não suportado."), 405);
        const QString address = request.queryValue(QStringLiteral("url"));
        const auto stored = state.linkPreviews.constFind(address);
        if (stored == state.linkPreviews.cend())
            return FakeResponse::json(QJsonObject{{"success", true}, {"available", 0}});
        // Nothing is added here, so the stored object has to carry "success" itself.
        return FakeResponse::json(*stored);
    });
}
