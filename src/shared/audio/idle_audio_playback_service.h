#pragma once

#include "shared/audio/audio_playback_service.h"

/// The playback service before any player exists: it holds the published state and
/// stopping resets it to idle. Having no player, it never registers as the active audio,
/// so stopping has nothing to leave and nothing to pause.
class IdleAudioPlaybackService final : public AudioPlaybackService {
    Q_OBJECT
public:
    using AudioPlaybackService::AudioPlaybackService;

    AudioPlaybackState state() const override { return m_state; }
    QCoro::Task<> parar() override;
    void dispose() override { m_disposed = true; }

    bool isDisposed() const { return m_disposed; }

private:
    /// Replaces the published state and tells listeners when it changed.
    void publish(const AudioPlaybackState& state);

    AudioPlaybackState m_state;
    bool m_disposed = false;
};
