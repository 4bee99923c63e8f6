/*
 * Supplies the sign-in operations as a SessionAuthActions built on the session controller and the
 * secure storage; the lambda's explicit return type hands it out as the AuthActions interface.
 */
#include "features/auth/domain/auth_actions_provider.h"

#include "data/storage/secure_storage_service.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/data/session_auth_actions.h"

const Provider<AuthActions> authActionsProvider("authActionsProvider", [](Ref& ref) -> std::shared_ptr<AuthActions> {
    return std::make_shared<SessionAuthActions>(ref.read(sessionControllerProvider),
                                                ref.read(secureStorageServiceProvider));
});
