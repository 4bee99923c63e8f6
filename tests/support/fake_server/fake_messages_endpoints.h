#pragma once

class FakeChatServer;

// The message endpoints of the fake chat server: "/api/send.php" and the chunked
// "/api/upload_chunk.php" (both de-duplicated by client nonce), history pages, receipts,
// reactions, favourites and the message information sheet. The asking user is the signed-in
// account of the request's session, else FakeMessagesState::currentUser.
void installFakeMessagesEndpoints(FakeChatServer& server);
