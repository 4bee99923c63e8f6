#pragma once

#include "app/router/router_session_state.h"

class Router;
class SessionController;
class SessionState;

/// The router's view of a session state: the variant, one to one.
RouterSessionState routerSessionStateOf(const SessionState& state);

/// Makes the router follow the controller: its current state now, and every change.
/// The controller must outlive the router (both live as long as the container).
void followSession(Router& router, SessionController& session);
