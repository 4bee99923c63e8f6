#pragma once

#include "core/providers/provider_container.h"
#include "features/auth/domain/auth_actions.h"

/// The session's sign-in operations as the sign-in screens reach them: the session
/// controller's, with the last user name from the settings store.
extern const Provider<AuthActions> authActionsProvider;
