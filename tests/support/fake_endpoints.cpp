/*
 * Puts the fake chat server's endpoint groups onto one FakeChatServer, so a caller needs a single
 * call. The groups share nothing here but that server.
 */
#include "support/fake_endpoints.h"

#include "support/fake_auth_endpoints.h"
#include "support/fake_calls_endpoints.h"
#include "support/fake_chat_server.h"
#include "support/fake_media_endpoints.h"
#include "support/fake_messages_endpoints.h"
#include "support/fake_contacts_endpoints.h"
#include "support/fake_forward_endpoints.h"
#include "support/fake_groups_endpoints.h"
#include "support/fake_push_endpoints.h"
#include "support/fake_ws_endpoints.h"

// These two are declared by hand, so a change to their parameters must be repeated here; otherwise
// the calls below compile but fail to link.
void installFakePresenceEndpoints(FakeChatServer& server);
void installFakeUpdateEndpoints(FakeChatServer& server);

void installFakeEndpoints(FakeChatServer& server)
{
    installFakeAuthEndpoints(server);
    installFakeConversationsEndpoints(server);
    installFakePresenceEndpoints(server);
    installFakeUpdateEndpoints(server);
    installFakeWsEndpoints(server);
    installFakeMessagesEndpoints(server);
    installFakeMediaEndpoints(server);
    installFakeContactsEndpoints(server);
    installFakeCallsEndpoints(server);
    installFakeGroupsEndpoints(server);
    installFakeForwardEndpoints(server);
    installFakePushEndpoints(server);
}
