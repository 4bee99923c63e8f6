#include "features/auth/data/session_watch_provider.h"

#include "features/auth/data/auth_providers.h"

namespace {

SessionPhase phaseOf(SessionController::Status status)
{
    switch (status) {
    case SessionController::Status::Anonymous: return SessionPhase::Anonymous;
    case SessionController::Status::Authenticated: return SessionPhase::Authenticated;
    case SessionController::Status::Expired: return SessionPhase::Expired;
    case SessionController::Status::Unknown: break;
    }
    return SessionPhase::Unknown;
}

} // namespace

const Provider<SessionWatch> sessionWatchProvider("sessionWatchProvider", [](Ref& ref) {
    const std::shared_ptr<SessionController> controller = ref.watch(sessionControllerProvider);
    auto watch = std::make_shared<SessionWatch>();
    SessionController* session = controller.get();
    SessionWatch* target = watch.get();
    const auto follow = [session, target] { target->set(phaseOf(session->status()), session->currentUsername()); };
    follow();
    QObject::connect(session, &SessionController::stateChanged, target, follow);
    return watch;
});
