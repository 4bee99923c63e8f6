#pragma once

#include "core/providers/provider_container.h"

#include <functional>
#include <memory>

class VideoPlayer;

/// How the video player screen makes its player; tests override it with a fake. Making a
/// player may throw.
struct VideoPlayerFactory {
    std::function<std::unique_ptr<VideoPlayer>()> make;
};
extern const Provider<VideoPlayerFactory> videoPlayerFactoryProvider;
