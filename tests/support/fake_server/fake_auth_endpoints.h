#pragma once

#include "support/fake_server/fake_request.h"
#include "support/fake_server/fake_server_state.h"

#include <optional>

class FakeChatServer;

// "/api/auth.php" of the fake chat server: accounts with passwords and standings, a
// session cookie, the session status, registration, user-name availability and the
// two-step password reset, answered with the server's Portuguese texts.
void installFakeAuthEndpoints(FakeChatServer& server);

/// The account the request's session cookie belongs to; none without a valid session.
/// Other areas' endpoints use it to know who is asking.
FakeAccount* fakeSignedInAccount(const FakeRequest& request, FakeServerState& state);

/// Adds the accounts of the local demo server (see scripts/run).
void seedDemoAccounts(FakeServerState& state);
