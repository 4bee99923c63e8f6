#pragma once

class FakeChatServer;

// "/api/forward.php" (POST {"message_id", "receivers", "conversation_ids",
// "suppress_forwarded_from"}) and "/api/frequent_targets.php" (GET).
void installFakeForwardEndpoints(FakeChatServer& server);
