/*
 * Mirrors the session controller into a SessionWatch, which per-user data can follow without
 * knowing the controller. One lambda works out the phase and the data user name together and hands
 * both over in a single set call. It runs once while the watch is built and again on either
 * controller signal.
 */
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
    // A sign-out under way already counts as signed out for the user's data.
    const auto follow = [session, target] {
        const SessionPhase phase = session->isEnding() ? SessionPhase::Anonymous : phaseOf(session->status());
        target->set(phase, session->dataUsername());
    };
    // A connection reports only later changes, so the state at creation has to be pushed by hand.
    follow();
    // With the watch as context object, Qt drops the connection when either end is destroyed, so
    // the raw pointers captured by the lambda are not used by a late signal.
    QObject::connect(session, &SessionController::stateChanged, target, follow);
    QObject::connect(session, &SessionController::dataUsernameChanged, target, follow);
    return watch;
});
