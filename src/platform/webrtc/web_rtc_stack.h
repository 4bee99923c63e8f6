#pragma once

#include "platform/webrtc/rtc_media_stream.h"
#include "platform/webrtc/rtc_peer_connection.h"
#include "platform/webrtc/rtc_types.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

#include <memory>

/// The WebRTC stack of the platform: media capture, peer connections and the audio and
/// camera switches. Every failure is an exception; one whose stack cannot run at all is
/// an AppException with the text for the user.
class WebRtcStack {
public:
    virtual ~WebRtcStack() = default;

    /// Captures the microphone, and the camera when asked.
    virtual QCoro::Task<std::shared_ptr<RtcMediaStream>> getUserMedia(RtcMediaConstraints constraints) = 0;
    /// A new peer connection with {"iceServers": [{"urls", "username", "credential"}]}.
    virtual QCoro::Task<std::shared_ptr<RtcPeerConnection>> createPeerConnection(QJsonObject configuration) = 0;
    virtual QCoro::Task<> switchCamera(std::shared_ptr<RtcMediaTrack> track) = 0;
    virtual QCoro::Task<> setSpeakerphone(bool on) = 0;
};
