#include "shared/video/video_player_provider.h"

#include "shared/media/media_playback_engine.h"
#include "shared/video/video_player.h"

// The first video loads the media plugin and makes its DefaultVideoPlayer.
const Provider<VideoPlayerFactory> videoPlayerFactoryProvider("videoPlayerFactoryProvider", [](Ref&) {
    return std::make_shared<VideoPlayerFactory>(
        VideoPlayerFactory{[]() -> std::unique_ptr<VideoPlayer> { return mediaPlaybackEngine().makeVideoPlayer(); }});
});
