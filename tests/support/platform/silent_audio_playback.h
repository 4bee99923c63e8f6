#pragma once

#include "shared/audio/audio_playback_service.h"

// The voice-message player of a test that plays nothing: a sign-out's stop of the player
// answers at once.
class SilentAudioPlayback final : public AudioPlaybackService {
public:
    AudioPlaybackState state() const override { return {}; }
    QCoro::Task<> parar() override { co_return; }
    void dispose() override {}
};
