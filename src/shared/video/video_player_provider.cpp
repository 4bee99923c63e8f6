#include "shared/video/video_player_provider.h"

#include "shared/video/default_video_player.h"

const Provider<VideoPlayerFactory> videoPlayerFactoryProvider("videoPlayerFactoryProvider", [](Ref&) {
    return std::make_shared<VideoPlayerFactory>(
        VideoPlayerFactory{[]() -> std::unique_ptr<VideoPlayer> { return std::make_unique<DefaultVideoPlayer>(); }});
});
