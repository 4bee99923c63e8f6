#include "shared/audio/audio_playback_service_provider.h"

#include "shared/audio/player_de_audio_padrao.h"

const Provider<AudioPlayerFactory> audioPlayerFactoryProvider("playerDeAudioFactoryProvider", [](Ref&) {
    return std::make_shared<AudioPlayerFactory>(
        AudioPlayerFactory{[]() -> std::unique_ptr<PlayerDeAudio> { return std::make_unique<PlayerDeAudioPadrao>(); }});
});

const Provider<AudioPlaybackService> audioPlaybackServiceProvider("audioPlaybackServiceProvider", [](Ref& ref) {
    const std::shared_ptr<AudioPlayerFactory> factory = ref.read(audioPlayerFactoryProvider);
    auto service = std::make_shared<AudioPlaybackService>(factory->make);
    ref.onDispose([s = service.get()] { s->dispose(); });
    return service;
});
