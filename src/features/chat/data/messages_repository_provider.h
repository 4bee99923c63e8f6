#pragma once

#include "core/providers/provider_container.h"
#include "features/chat/data/interrupted_sends_claim.h"

/// Whether this run's recovery of interrupted sends has been claimed. It lives as long as
/// the container, whoever signs in or out: the first messages engine built for a signed-in
/// user in this run (after the session restore or a sign-in) recovers the sends an earlier
/// run left half-done; no other one does. The engine itself lives in the user's session
/// scope (messagesRepositoryProvider, services/session/session_providers.h).
extern const Provider<InterruptedSendsClaim> interruptedSendsClaimProvider;
