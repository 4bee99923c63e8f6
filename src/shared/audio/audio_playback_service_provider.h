#pragma once

#include "core/providers/provider_container.h"
#include "shared/audio/audio_playback_service.h"

/// The one voice-message player; disposing the provider disposes the service.
extern const Provider<AudioPlaybackService> audioPlaybackServiceProvider;
