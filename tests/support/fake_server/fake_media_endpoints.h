#pragma once

class FakeChatServer;

// Media downloads of the fake chat server: "/uploads/<path>", "/api/serve_file.php",
// "/api/serve_image.php", "/api/serve_audio.php" and "/api/serve_video_thumb.php" (by
// message id), from FakeMessagesState.
void installFakeMediaEndpoints(FakeChatServer& server);
