#include "features/auth/data/auth_providers.h"

#include "data/http/api_client_provider.h"
#include "data/http/auth_events.h"
#include "data/storage/secure_storage_service.h"

const Provider<AuthApi> authApiProvider("authApiProvider", [](Ref& ref) {
    return std::make_shared<AuthApi>(ref.watch(apiClientProvider));
});

const Provider<AuthRepository> authRepositoryProvider("authRepositoryProvider", [](Ref& ref) {
    return std::make_shared<AuthRepository>(ref.watch(authApiProvider));
});

// Read, not watched: a rebuilt HTTP client must not reset who is signed in.
const Provider<SessionController> sessionControllerProvider("sessionControllerProvider", [](Ref& ref) {
    auto controller = std::make_shared<SessionController>(ref.container(), ref.read(authRepositoryProvider),
                                                          ref.read(secureStorageServiceProvider));
    const std::shared_ptr<AuthEvents> events = ref.read(authEventsProvider);
    QObject::connect(events.get(), &AuthEvents::sessionExpired, controller.get(), &SessionController::markExpired);
    return controller;
});

const Provider<QString> currentUsernameProvider("currentUsernameProvider", [](Ref& ref) {
    const std::shared_ptr<SessionController> session = ref.watch(sessionControllerProvider);
    SessionController* controller = session.get();
    ref.invalidateWhenChanged(controller, &SessionController::stateChanged,
                              [controller] { return controller->currentUsername(); });
    return std::make_shared<QString>(controller->currentUsername());
});
