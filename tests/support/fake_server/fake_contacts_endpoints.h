#pragma once

class FakeChatServer;

// "/api/contacts.php": the contact list and search (GET), the requests received
// (type=requests) and sent (type=sent_requests), sending a request (POST {"contact",
// "note"}) and answering one (PUT {"requester", "action": "accept" | "decline"}).
void installFakeContactsEndpoints(FakeChatServer& server);
