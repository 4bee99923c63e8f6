#pragma once

#include "core/providers/provider_container.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_known_folders.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Puts the sidebar of a container (a QML harness's, say) in front of an in-process fake chat
// server: the cache in temporary folders, KOVA_SERVER_URL at the server (restored when the
// harness goes), the cookie jar over the folders, the clock, and the session scope's
// user (the signed-in user name) set to `user`. Build it before the container's first read.
class SidebarHarness {
public:
    SidebarHarness(ProviderContainer& container, const QString& user, std::shared_ptr<FakeClock> clock);
    ~SidebarHarness();
    SidebarHarness(const SidebarHarness&) = delete;
    SidebarHarness& operator=(const SidebarHarness&) = delete;

    FakeChatServer& server() { return *m_server; }
    FakeClock& clock() { return *m_clock; }
    /// The folders the cache lives in (to fill the cache before the container opens it).
    const std::shared_ptr<FakeKnownFolders>& folders() const { return m_folders; }
    const std::shared_ptr<FakeClock>& sharedClock() const { return m_clock; }
    /// Takes the cache's conversations table out of reach, so that every read of the
    /// sidebar fails as on a damaged cache, or gives it back. The cache must exist (opened
    /// once by the container).
    void hideConversationsTable(bool hidden);

private:
    std::shared_ptr<FakeClock> m_clock;
    std::shared_ptr<FakeKnownFolders> m_folders;
    std::unique_ptr<FakeChatServer> m_server;
    QByteArray m_previousUrl;
    bool m_hadPreviousUrl = false;
};
