#include "shared/audio/audio_playback_service_provider.h"

#include "shared/audio/idle_audio_playback_service.h"

const Provider<AudioPlaybackService> audioPlaybackServiceProvider("audioPlaybackServiceProvider", [](Ref& ref) {
    auto service = std::make_shared<IdleAudioPlaybackService>();
    ref.onDispose([s = service.get()] { s->dispose(); });
    return service;
});
