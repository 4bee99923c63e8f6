#pragma once

#include "support/fake_auth_state.h"
#include "support/fake_messages_state.h"
#include "support/fake_sidebar.h"
#include "support/fake_ws_state.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the fake chat server remembers between requests. Every API area's endpoints
// (fake_<area>_endpoints.cpp) add the members they need here: users, sessions,
// conversations, messages...
struct FakeServerState {
    FakeAuthState auth;
    /// The signed-in user's sidebar: conversation rows and custom lists.
    FakeSidebar sidebar;

    // Presence: each user's answer of "/api/contact_presence.php" (absent: offline), and
    // how many pings "/api/ping.php" received.
    QHash<QString, QJsonObject> presenceByUser;
    int pings = 0;

    // The update manifest "/public/update/latest.json"; absent: 404.
    std::optional<QJsonObject> updateManifest;

    /// The live channel "/ws".
    FakeWsState ws;

    /// Messages, uploads and the media files they left.
    FakeMessagesState messages;
};
