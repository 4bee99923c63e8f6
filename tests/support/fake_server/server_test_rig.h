#pragma once

#include "core/providers/provider_container.h"
#include "data/http/api_client.h"
#include "data/http/persistent_cookie_jar.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_known_folders.h"

#include <memory>

// A provider container wired the way start-up wires it, against an in-process fake chat
// server: a FakeClock (starting at the real current time, shared with the server),
// folders in a temporary directory, the cookie jar built over them and installed, and
// KOVA_SERVER_URL pointing at the server (restored when the rig goes).
//
//   ServerTestRig rig;
//   rig.server->handle("/api/x.php", ...);
//   auto reply = awaitTask(rig.api().get("/api/x.php"));
class ServerTestRig {
public:
    ServerTestRig();
    ~ServerTestRig();
    ServerTestRig(const ServerTestRig&) = delete;
    ServerTestRig& operator=(const ServerTestRig&) = delete;

    ApiClient& api();
    PersistentCookieJar& jar();

    /// Wires another container (a QML harness's) to the same server: this rig's clock and
    /// folders, and a cookie jar of its own over them. Call before that container is read.
    void wire(ProviderContainer& other);

    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeKnownFolders> folders;
    std::unique_ptr<FakeChatServer> server;
    std::unique_ptr<ProviderContainer> container;

private:
    QByteArray m_previousUrl;
    bool m_hadPreviousUrl = false;
};
