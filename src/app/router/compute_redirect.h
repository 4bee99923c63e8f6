#pragma once

#include "app/router/router_session_state.h"

#include <QString>

#include <optional>

/// True for the three sign-in locations ("/login", "/register", "/forgot"), whole text only.
bool isSignInLocation(const QString& location);

/// Where the session state sends a navigation to `location` (a matched path without query),
/// or none to stay. Signed-in users leave the sign-in screens for "/"; signed-out and
/// expired sessions are sent to "/login" from everywhere else; while the saved session is
/// still being restored nothing moves.
std::optional<QString> computeRedirect(const QString& location, RouterSessionState session);
