#include "support/fake_server/fake_link_preview_endpoints.h"

#include "support/fake_server/fake_chat_server.h"

QJsonObject fakeAttachedLinkPreview(const FakeServerState& state, const QString& address)
{
    QJsonObject attached{{"url", address}};
    const auto stored = state.linkPreviews.constFind(address);
    if (stored == state.linkPreviews.cend() || stored->value("success") != QJsonValue(true))
        return attached;
    const QJsonValue available = stored->value("available");
    if (available == QJsonValue(false) || (available.isDouble() && available.toDouble() == 0))
        return attached;
    if (stored->value("url").isString())
        attached.insert("url", stored->value("url"));
    for (const char* key : {"title", "description", "site_name", "image"})
        if (stored->contains(QLatin1String(key)))
            attached.insert(QLatin1String(key), stored->value(QLatin1String(key)));
    return attached;
}

void installFakeLinkPreviewEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/link_preview.php"), [](const FakeRequest& request, FakeServerState& state) {
        if (request.method != "GET")
            return FakeResponse::failure(QStringLiteral("Método não suportado."), 405);
        const QString address = request.queryValue(QStringLiteral("url"));
        const auto stored = state.linkPreviews.constFind(address);
        if (stored == state.linkPreviews.cend())
            return FakeResponse::json(QJsonObject{{"success", true}, {"available", 0}});
        return FakeResponse::json(*stored);
    });
    server.handle(QStringLiteral("/api/serve_link_preview.php"), [](const FakeRequest& request, FakeServerState& state) {
        const auto picture = state.linkPreviewImages.constFind(request.queryValue(QStringLiteral("h")));
        if (request.method != "GET" || picture == state.linkPreviewImages.cend())
            return FakeResponse::text("not found", 404);
        return FakeResponse::text(picture->bytes, 200, picture->mime);
    });
}
