#pragma once

#include "core/providers/provider_container.h"
#include "services/session/session_scope.h"

/// The signed-in user's SessionScope. It is the one provider that follows the signed-in
/// user name (`currentUsernameProvider`): a sign-in, a restored session, a sign-out or an
/// expiry disposes the scope (its `close` takes the user's objects down, newest first) and
/// the next read builds the next user's. The end of a session (`SessionSources::stopping`,
/// sent by sign-out and expiry before the cache is cleared) disposes it too, and so do
/// the shared services it is built over (the HTTP client, the cache, the WebSocket client,
/// the media downloader, the network monitor).
///
/// Start-up opens it (builds every object) once a user is signed in. Read it from a
/// factory (or a QML component's `componentComplete`) and hand the objects it holds to
/// what needs them; the per-user providers of session_providers.h are thin reads of it.
extern const Provider<SessionScope> sessionScopeProvider;
