#pragma once

#include "support/fake_auth_state.h"

// What the fake chat server remembers between requests. Every API area's endpoints
// (fake_<area>_endpoints.cpp) add the members they need here: users, sessions,
// conversations, messages...
struct FakeServerState {
    FakeAuthState auth;
};
