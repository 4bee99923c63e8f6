#pragma once

class FakeChatServer;

// The broadcast endpoints: "/api/broadcast_lists.php" (GET all or one by "id", POST to
// create) and "/api/broadcast_send.php" (POST).
void installFakeBroadcastEndpoints(FakeChatServer& server);
