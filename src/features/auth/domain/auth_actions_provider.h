#pragma once

#include "core/providers/provider_container.h"
#include "features/auth/domain/auth_actions.h"

/// The session's sign-in operations as the sign-in screens reach them. Start-up gives it
/// the session controller's; until then reading it fails with a ProviderError.
extern const Provider<AuthActions> authActionsProvider;
