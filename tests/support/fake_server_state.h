#pragma once

#include "support/fake_auth_state.h"
#include "support/fake_sidebar.h"

// What the fake chat server remembers between requests. Every API area's endpoints
// (fake_<area>_endpoints.cpp) add the members they need here: users, sessions,
// conversations, messages...
struct FakeServerState {
    FakeAuthState auth;
    /// The signed-in user's sidebar: conversation rows and custom lists.
    FakeSidebar sidebar;
};
