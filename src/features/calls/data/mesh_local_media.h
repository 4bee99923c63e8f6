#pragma once

#include "platform/webrtc/rtc_media_stream.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class WebRtcStack;

/// The call's own capture and its switches: microphone mute, camera off, speaker, camera
/// switch. The mute and camera switches act on the capture's tracks, so every peer gets
/// silence or no picture; a switch made before the capture arrives applies to it then.
class MeshLocalMedia final : public QObject {
    Q_OBJECT
public:
    explicit MeshLocalMedia(std::function<std::shared_ptr<WebRtcStack>()> stack);

    std::shared_ptr<RtcMediaStream> stream() const { return m_stream; }
    /// Takes the call's capture (announced when there is one) and applies the switches to it.
    void adopt(std::shared_ptr<RtcMediaStream> stream);
    /// Hands the capture over for release, announced when there was one.
    std::shared_ptr<RtcMediaStream> take();

    bool muted() const { return m_muted; }
    bool speakerOn() const { return m_speakerOn; }
    bool cameraOff() const { return m_cameraOff; }
    /// A new call: microphone on, speaker off, camera on.
    void resetSwitches();
    /// The camera counts as on again (a call ended).
    void clearCameraOff() { m_cameraOff = false; }

    QCoro::Task<> toggleMute();
    QCoro::Task<> toggleVideo();
    /// Asks the stack for the other camera; failures are logged.
    QCoro::Task<> switchCamera();
    /// Asks the stack for the speaker; failures are logged, the switch's state holds.
    QCoro::Task<> setSpeaker(bool on);

signals:
    void streamChanged();

private:
    void applyTrackFlags();

    std::function<std::shared_ptr<WebRtcStack>()> m_stack;
    std::shared_ptr<RtcMediaStream> m_stream;
    bool m_muted = false;
    bool m_speakerOn = false;
    bool m_cameraOff = false;
};
