#include "support/fake_server/fake_media_endpoints.h"

#include "support/fake_server/fake_chat_server.h"

#include <QUrl>

// Media downloads: public uploads by path, attachments, pictures and voice messages by
// message id.
// A missing file is a 404 with a JSON error, as the real server answers.

namespace {

FakeResponse notFound()
{
    return FakeResponse::failure(QStringLiteral("Arquivo não encontrado."), 404);
}

FakeResponse serve(const FakeStoredFile& file)
{
    FakeResponse r;
    r.headers.append({"Content-Type", file.mime});
    r.body = file.bytes;
    return r;
}

FakeResponse byId(const FakeRequest& r, FakeServerState& state)
{
    bool ok = false;
    const qint64 id = r.queryValue("id").toLongLong(&ok);
    const auto file = state.messages.filesById.constFind(id);
    if (!ok || file == state.messages.filesById.cend())
        return notFound();
    return serve(file.value());
}

} // namespace

void installFakeMediaEndpoints(FakeChatServer& server)
{
    server.handle("/uploads/", [](const FakeRequest& r, FakeServerState& state) {
        // The path as the client encoded it, each segment decoded once.
        const QString relative = QUrl::fromPercentEncoding(r.path.mid(QStringLiteral("/uploads/").size()).toUtf8());
        const auto file = state.messages.uploadedFiles.constFind(relative);
        return file == state.messages.uploadedFiles.cend() ? notFound() : serve(file.value());
    });
    server.handle("/api/serve_file.php", byId);
    server.handle("/api/serve_image.php", byId);
    server.handle("/api/serve_audio.php", byId);
    server.handle("/api/serve_video_thumb.php", [](const FakeRequest& r, FakeServerState& state) {
        bool ok = false;
        const qint64 id = r.queryValue("id").toLongLong(&ok);
        const auto thumb = state.messages.videoThumbsById.constFind(id);
        return !ok || thumb == state.messages.videoThumbsById.cend() ? notFound() : serve(thumb.value());
    });
}
