#pragma once

class FakeChatServer;

// "/api/link_preview.php?url=<address>" (GET): the reply stored for the address in
// FakeServerState::linkPreviews, served as it is; an address without one reads as a page
// the server could not preview ({"success": true, "available": 0}).
void installFakeLinkPreviewEndpoints(FakeChatServer& server);
