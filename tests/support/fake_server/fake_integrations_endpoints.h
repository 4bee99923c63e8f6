#pragma once

class FakeChatServer;
struct FakeServerState;

// Bot and integration buttons: "/api/integration_interactive_reply.php" (a reply needs a
// message the server holds and a button id). The integrations panel:
// "/api/integration_keys.php" (GET list, POST create, PATCH revoke or set the webhook),
// "/api/integration_bots.php" (GET, POST, PATCH disable), "/api/integration_bot_tokens.php",
// "/api/integration_webhook_ping.php" and "/api/integration_usage.php"; each needs a
// signed-in (or acting) user and a known "company_id", and a refusal carries its text in
// "error". All over FakeServerState::integrations.
void installFakeIntegrationsEndpoints(FakeChatServer& server);

/// Company 7 with two keys (one with a webhook, one revoked), two bots and a usage reply
/// with six months of history.
void seedFakeIntegrationsCompany(FakeServerState& state, qint64 companyId = 7);
