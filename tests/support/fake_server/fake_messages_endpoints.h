#pragma once

class FakeChatServer;
struct FakeRequest;
struct FakeResponse;
struct FakeServerState;

// The message endpoints of the fake chat server: "/api/send.php" and the chunked
// "/api/upload_chunk.php" (both de-duplicated by client nonce), history pages, receipts,
// reactions, favourites and the message information sheet. The asking user is the signed-in
// account of the request's session, else FakeMessagesState::currentUser.
void installFakeMessagesEndpoints(FakeChatServer& server);

/// The handler of "/api/send.php" as installed, for a wrapper that adds faults around it
/// (fake_fault_endpoints.cpp).
FakeResponse fakeSendEndpoint(const FakeRequest& r, FakeServerState& state);
