/*
 * Publishes idle on a stop, using its own state and disposed flag instead of the base class's
 * private ones.
 */
#include "shared/audio/idle_audio_playback_service.h"

QCoro::Task<> IdleAudioPlaybackService::parar()
{
    if (m_disposed)
        co_return;
    publish(AudioPlaybackState::idle());
    co_return;
}

void IdleAudioPlaybackService::publish(const AudioPlaybackState& state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}
