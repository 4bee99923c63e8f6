// The update manifest as the chat server serves it: any body is read to an offer or
// refused with the updater's own errors; an offer's installer is always https on the chat
// server's host.

#include "fuzz_common.h"

#include "data/updater/manifest_client.h"
#include "support/harness/await_task.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startApp();
    const QByteArray body = fuzz::bytes(data, size);
    ManifestFetch fetch = [body](ManifestRequest) -> QCoro::Task<HttpResponse> {
        HttpResponse response;
        response.statusCode = 200;
        response.body = body;
        co_return response;
    };
    ManifestClient client(QStringLiteral("https://chat.kova.example/"), fetch, [] { return QStringLiteral("1.45.2"); });
    try {
        const UpdatePeek peek = awaitTask(client.peek());
        const QUrl installer(peek.manifest.url);
        FUZZ_CHECK(installer.scheme() == QLatin1String("https"));
        FUZZ_CHECK(installer.host() == QLatin1String("chat.kova.example"));
        FUZZ_CHECK(!peek.manifest.version.trimmed().isEmpty());
    } catch (const std::exception&) {
        // a refused manifest
    }
    return 0;
}
