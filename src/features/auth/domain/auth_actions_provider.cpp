#include "features/auth/domain/auth_actions_provider.h"

const Provider<AuthActions> authActionsProvider("authActionsProvider", [](Ref&) -> std::shared_ptr<AuthActions> {
    throw ProviderError("authActionsProvider has no session to act on; start-up must override it");
});
