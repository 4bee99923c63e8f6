#pragma once

#include "core/providers/provider_container.h"
#include "features/auth/data/auth_api.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/session_controller.h"

#include <QString>

/// The client of "/api/auth.php" over the sessionless HTTP client (rebuilt with it).
extern const Provider<AuthApi> authApiProvider;

/// The sign-in operations as results, over authApiProvider.
extern const Provider<AuthRepository> authRepositoryProvider;

/// The one session controller; it lives as long as the container. It follows the
/// session-expired signal of the shared HTTP client (every 401 marks the session expired).
extern const Provider<SessionController> sessionControllerProvider;

/// The signed-in user's name, "" when nobody is signed in (unknown, anonymous, expired).
/// It is rebuilt, and everything that watches it with it, only when the name changes:
/// a value built over it lives exactly as long as one user's session.
extern const Provider<QString> currentUsernameProvider;
