#pragma once

#include "core/providers/provider_container.h"
#include "shared/audio/audio_playback_service.h"

/// How the playback service makes its platform player; tests override it with a fake.
struct AudioPlayerFactory {
    AudioPlaybackService::PlayerFactory make;
};
extern const Provider<AudioPlayerFactory> audioPlayerFactoryProvider;

/// The one voice-message player; disposing the provider disposes the service.
extern const Provider<AudioPlaybackService> audioPlaybackServiceProvider;
