#pragma once

class FakeChatServer;

// Bot and integration buttons: "/api/integration_interactive_reply.php", over
// FakeServerState::integrations. A reply needs a message the server holds and a button id.
void installFakeIntegrationsEndpoints(FakeChatServer& server);
