#pragma once

class FakeChatServer;

// "/api/native_fcm_register.php": POST {"token", "platform", "push_render"} registers a
// device token for the acting user, DELETE {"token"} forgets it.
void installFakePushEndpoints(FakeChatServer& server);
