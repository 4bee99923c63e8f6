#include "shared/audio/audio_playback_service_provider.h"

#include "shared/audio/player_de_audio_padrao.h"

const Provider<PlayerDeAudioFactory> playerDeAudioFactoryProvider("playerDeAudioFactoryProvider", [](Ref&) {
    return std::make_shared<PlayerDeAudioFactory>(
        PlayerDeAudioFactory{[]() -> std::unique_ptr<PlayerDeAudio> { return std::make_unique<PlayerDeAudioPadrao>(); }});
});

const Provider<AudioPlaybackService> audioPlaybackServiceProvider("audioPlaybackServiceProvider", [](Ref& ref) {
    const std::shared_ptr<PlayerDeAudioFactory> factory = ref.read(playerDeAudioFactoryProvider);
    auto service = std::make_shared<AudioPlaybackService>(factory->make);
    ref.onDispose([s = service.get()] { s->dispose(); });
    return service;
});
