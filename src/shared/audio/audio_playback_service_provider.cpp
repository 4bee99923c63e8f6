#include "shared/audio/audio_playback_service_provider.h"

#include "core/logger/app_logger.h"
#include "shared/audio/player_de_audio.h"
#include "shared/media/media_playback_engine.h"

// The first play loads the media plugin and makes its PlayerDeAudioPadrao. Without the
// plugin there is no player, which the service reports as a failed play.
const Provider<AudioPlayerFactory> audioPlayerFactoryProvider("playerDeAudioFactoryProvider", [](Ref&) {
    return std::make_shared<AudioPlayerFactory>(AudioPlayerFactory{[]() -> std::unique_ptr<PlayerDeAudio> {
        try {
            return mediaPlaybackEngine().makeAudioPlayer();
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[AudioPlaybackService] sem o módulo de mídia"), error);
            return nullptr;
        }
    }});
});

const Provider<AudioPlaybackService> audioPlaybackServiceProvider("audioPlaybackServiceProvider", [](Ref& ref) {
    const std::shared_ptr<AudioPlayerFactory> factory = ref.read(audioPlayerFactoryProvider);
    auto service = std::make_shared<AudioPlaybackService>(factory->make);
    ref.onDispose([s = service.get()] { s->dispose(); });
    return service;
});
