#pragma once

class FakeChatServer;

// Profiles: "/api/profile.php" (own and other users' profiles, display name and about,
// notes, avatar and cover uploads as multipart forms), "/api/serve_avatar.php", and the
// shared media of "/api/conversation_attachments.php".
void installFakeProfileEndpoints(FakeChatServer& server);
