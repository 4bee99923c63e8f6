/*
 * Sets up the fake chat server's API by calling one installer per area on the same server object.
 * The installers register the handlers; no request is processed here. The fault endpoints are not
 * among them and have to be installed separately by a program that wants them.
 */
#include "support/fake_server/fake_endpoints.h"

#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_broadcast_endpoints.h"
#include "support/fake_server/fake_calls_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_media_endpoints.h"
#include "support/fake_server/fake_messages_endpoints.h"
#include "support/fake_server/fake_contacts_endpoints.h"
#include "support/fake_server/fake_forward_endpoints.h"
#include "support/fake_server/fake_groups_endpoints.h"
#include "support/fake_server/fake_profile_endpoints.h"
#include "support/fake_server/fake_integrations_endpoints.h"
#include "support/fake_server/fake_link_preview_endpoints.h"
#include "support/fake_server/fake_push_endpoints.h"
#include "support/fake_server/fake_ws_endpoints.h"

// These two are declared by hand, so their parameter lists must match the definitions; a
// difference shows up as a link error.
void installFakePresenceEndpoints(FakeChatServer& server);
void installFakeUpdateEndpoints(FakeChatServer& server);

// An area whose installer is not called here can still compile and link, but its paths have no
// handlers from this function.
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
    installFakeProfileEndpoints(server);
    installFakeIntegrationsEndpoints(server);
    installFakeLinkPreviewEndpoints(server);
    installFakeBroadcastEndpoints(server);
}
