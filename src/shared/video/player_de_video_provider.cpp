/*
 * Supplies a factory whose make() builds a new DefaultVideoPlayer at each call, owned by the
 * caller.
 */
#include "shared/video/player_de_video_provider.h"

#include "shared/video/default_video_player.h"

const Provider<PlayerDeVideoFactory> playerDeVideoFactoryProvider("playerDeVideoFactoryProvider", [](Ref&) {
    return std::make_shared<PlayerDeVideoFactory>(
        PlayerDeVideoFactory{[]() -> std::unique_ptr<PlayerDeVideo> { return std::make_unique<DefaultVideoPlayer>(); }});
});
