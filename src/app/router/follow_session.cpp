/*
 * Translates the controller's session state into the router's own enum, so the redirect rules need
 * not know the auth types.
 */
#include "app/router/follow_session.h"

#include "app/router/router.h"
#include "features/auth/data/session_controller.h"
#include "features/auth/domain/session_state.h"

RouterSessionState routerSessionStateOf(const SessionState& state)
{
    if (state.is<SessionAnonymous>())
        return RouterSessionState::Anonymous;
    if (state.is<SessionAuthenticated>())
        return RouterSessionState::Authenticated;
    if (state.is<SessionExpired>())
        return RouterSessionState::Expired;
    // Whatever matches none of the three variants above counts as still unsettled.
    return RouterSessionState::Unknown;
}

void followSession(Router& router, SessionController& session)
{
    // The lambda captures this pointer and reads the state when called, not a copy taken here.
    SessionController* source = &session;
    router.listenToSession(source, &SessionController::stateChanged,
                           [source] { return routerSessionStateOf(source->state()); });
}
