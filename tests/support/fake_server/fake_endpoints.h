#pragma once

class FakeChatServer;

// Installs the handlers of every API area the fake chat server speaks. Each area keeps
// its handlers in its own file and adds its installer here.
void installFakeEndpoints(FakeChatServer& server);

/// The sidebar: "/api/conversations.php", "/api/conversation_sidebar_action.php".
void installFakeConversationsEndpoints(FakeChatServer& server);
