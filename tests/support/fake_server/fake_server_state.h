#pragma once

#include "support/fake_server/fake_auth_state.h"
#include "support/fake_server/fake_broadcast_state.h"
#include "support/fake_server/fake_call_signal_state.h"
#include "support/fake_server/fake_integrations_state.h"
#include "support/fake_server/fake_messages_state.h"
#include "support/fake_server/fake_profile_state.h"
#include "support/fake_server/fake_sidebar.h"
#include "support/fake_server/fake_ws_state.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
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
    /// Files served under "/public/update/" by name ("kova-setup.exe"); others: 404.
    QHash<QString, QByteArray> updateFiles;

    /// The live channel "/ws".
    FakeWsState ws;

    /// Messages, uploads and the media files they left.
    FakeMessagesState messages;
    // --- Contacts, groups, calls, forwards, frequent targets, push registration ---
    // These endpoints act for one user, the one named here (see actingUserOf in
    // fake_data_user.h); empty: they answer 401.
    QString actingUser;
    /// Every known user: user name to {"display_name", "avatar", "about"} (each optional).
    QHash<QString, QJsonObject> users;

    /// Contact relations as the server keeps them, one row per owner and contact:
    /// {"id", "owner_name", "contact_name", "status", "request_message", ...}. A row is
    /// served as stored (missing "display_name", "avatar" and "about" come from `users`), so
    /// a test may store values of any kind.
    QList<QJsonObject> contactRows;
    qint64 nextContactId = 1;

    /// Groups by conversation id: {"id", "title", "created_by", "created_at", "permissions"
    /// (object), "invite_token", "members": [{"user_name", "role", "joined_at", "is_pending"}]}.
    /// Served as stored, so a test may store values of any kind.
    QHash<qint64, QJsonObject> groups;
    qint64 nextGroupId = 5000;

    /// Calls by id: {"id", "conversation_id", "modo", "estado", "iniciado_em", "encerrada_em",
    /// "participantes": [{"usuario", "estado"}], "iniciado_por", "iniciado_por_nome",
    /// "convidado_por"}, plus the server's own "grupo" (a group call's group) and "alvo" (the
    /// user rung in a direct call), which are never served. Otherwise served as stored.
    QHash<qint64, QJsonObject> calls;
    qint64 nextCallId = 900;
    /// The call history by user name, as served: [{"peer", "display_peer", "subtitle",
    /// "missed_highlight", "sort_time"}]. Ended calls add to it.
    QHash<QString, QJsonArray> callHistory;
    /// Call signalling and the ICE server list.
    FakeCallSignalState callSignals;

    /// Accepted forward requests, their bodies as received.
    QList<QJsonObject> forwards;
    /// Message ids a forward reports as not found.
    QSet<qint64> missingMessageIds;

    /// The "frequentes" list served to each user.
    QHash<QString, QJsonArray> frequentTargets;

    /// Registered push tokens: token to {"user", "platform", "push_render"}.
    QHash<QString, QJsonObject> pushTokens;

    /// Covers, notes, avatars, uploads and shared media.
    FakeProfileState profile;

    /// Replies to bot and integration buttons, and the integrations panel's keys, bots,
    /// webhooks and usage.
    FakeIntegrationsState integrations;

    /// Link previews: the address as requested to the reply served for it ({"success",
    /// "available", "url", "title", "description", "image", "site_name"}, as stored).
    QHash<QString, QJsonObject> linkPreviews;
    /// The pictures of those previews by image key ("/api/serve_link_preview.php?h=<key>").
    QHash<QString, FakeStoredFile> linkPreviewImages;

    /// Broadcast lists and the sends they received.
    FakeBroadcastState broadcasts;
};
