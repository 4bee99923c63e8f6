/*
 * Holds the call's own media stream and the switches that act on it. Mute and camera are flags
 * copied onto the tracks by applyTrackFlags, both when a switch changes and when a stream is
 * adopted, so the order of the two does not matter. Speaker and camera switching go to the WebRTC
 * stack instead.
 */
#include "features/calls/data/mesh_local_media.h"

#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "platform/webrtc/web_rtc_stack.h"

#include <utility>

MeshLocalMedia::MeshLocalMedia(std::function<std::shared_ptr<WebRtcStack>()> stack)
    : m_stack(std::move(stack))
{
}

void MeshLocalMedia::adopt(std::shared_ptr<RtcMediaStream> stream)
{
    m_stream = std::move(stream);
    if (m_stream)
        emit streamChanged();
    applyTrackFlags();
}

std::shared_ptr<RtcMediaStream> MeshLocalMedia::take()
{
    // The member is emptied before the signal, so a listener that reads stream() already finds
    // none.
    std::shared_ptr<RtcMediaStream> stream = std::exchange(m_stream, nullptr);
    if (stream)
        emit streamChanged();
    return stream;
}

// Sets the flags only; tracks already held keep their state until applyTrackFlags runs again.
void MeshLocalMedia::resetSwitches()
{
    m_muted = false;
    m_speakerOn = false;
    m_cameraOff = false;
}

void MeshLocalMedia::applyTrackFlags()
{
    if (!m_stream)
        return;
    // A track's enabled state is the reverse of the switch, so muted true disables the audio
    // tracks.
    for (const auto& track : m_stream->tracksOf(RtcMediaTrack::Kind::Audio))
        track->setEnabled(!m_muted);
    for (const auto& track : m_stream->tracksOf(RtcMediaTrack::Kind::Video))
        track->setEnabled(!m_cameraOff);
}

QCoro::Task<> MeshLocalMedia::toggleMute()
{
    m_muted = !m_muted;
    applyTrackFlags();
    co_return;
}

QCoro::Task<> MeshLocalMedia::toggleVideo()
{
    m_cameraOff = !m_cameraOff;
    applyTrackFlags();
    co_return;
}

QCoro::Task<> MeshLocalMedia::switchCamera()
{
    if (!m_stream)
        co_return;
    // Without a video track, as in an audio call, the stack is not asked; with several, the first
    // one is switched.
    const auto video = m_stream->tracksOf(RtcMediaTrack::Kind::Video);
    if (video.isEmpty())
        co_return;
    const std::shared_ptr<WebRtcStack> stack = m_stack();
    try {
        auto switching = stack->switchCamera(video.first());
        co_await switching;
    } catch (...) {
        appLog().d(QStringLiteral("switchCamera falhou: %1").arg(ErrorCause::describeException(std::current_exception())));
    }
}

QCoro::Task<> MeshLocalMedia::setSpeaker(bool on)
{
    m_speakerOn = on;
    // The local pointer keeps the stack alive during the wait, and no member is touched
    // afterwards.
    const std::shared_ptr<WebRtcStack> stack = m_stack();
    try {
        auto switching = stack->setSpeakerphone(on);
        co_await switching;
    } catch (...) {
        appLog().d(QStringLiteral("setSpeaker(%1) ignorado: %2")
                       .arg(on ? QStringLiteral("true") : QStringLiteral("false"),
                            ErrorCause::describeException(std::current_exception())));
    }
}
