#pragma once

#include "core/providers/provider_container.h"

#include <functional>
#include <memory>

class PlayerDeVideo;

/// How the video player screen makes its player; tests override it with a fake. Making a
/// player may throw.
struct PlayerDeVideoFactory {
    std::function<std::unique_ptr<PlayerDeVideo>()> make;
};
extern const Provider<PlayerDeVideoFactory> playerDeVideoFactoryProvider;
