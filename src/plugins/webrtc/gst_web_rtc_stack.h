#pragma once

#include "platform/webrtc/rtc_remote_media_counter.h"
#include "platform/webrtc/web_rtc_stack_options.h"
#include "platform/webrtc/web_rtc_stack.h"

#include <QString>
#include <QStringList>

#include <memory>

class GstCaptureSession;

/// The WebRTC stack on GStreamer 1.22's webrtcbin: Opus audio and VP8 video, max-bundle,
/// ICE through libnice.
///
/// GStreamer starts with the first capture or connection, never before; its elements are
/// checked then, and a missing one makes every request fail with an AppException that
/// tells the user calls are unavailable (GstRuntime). The capture takes the devices the
/// options describe, else the system's first microphone and camera; without one it fails
/// with the user's text ("Nenhuma câmera encontrada.", "Nenhum microfone encontrado.").
/// One pipeline per capture encodes once and feeds every peer connection through a tee
/// (GstCaptureSession, GstTrackFeeder).
/// GStreamer's callbacks, which arrive on its own threads, reach the objects here queued on
/// the thread that created them (GstPeerBridge); state changes that may block run on worker
/// threads.
///
/// A thin front: the capture is GstCaptureSession with GstLocalStream and GstLocalTrack, a
/// connection is GstPeerConnection (negotiation through GstSdpExchange, ICE servers through
/// GstIceServers, what it receives through GstReceiveBranch into a GstRemoteStream).
class GstWebRtcStack final : public WebRtcStack {
public:
    using Options = WebRtcStackOptions;

    GstWebRtcStack();
    explicit GstWebRtcStack(Options options);
    ~GstWebRtcStack() override;

    QCoro::Task<std::shared_ptr<RtcMediaStream>> getUserMedia(RtcMediaConstraints constraints) override;
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> createPeerConnection(QJsonObject configuration) override;
    /// One camera on the desktop: nothing to switch.
    QCoro::Task<> switchCamera(std::shared_ptr<RtcMediaTrack> track) override;
    /// No speakerphone on the desktop.
    QCoro::Task<> setSpeakerphone(bool on) override;

    /// The elements every call needs that this system lacks, the options' sinks included but
    /// not their microphone and camera, which each capture finds for itself (starts GStreamer
    /// when needed).
    static QStringList missingElements(const Options& options);

private:
    Options m_options;
    /// The pipeline new connections join: the running capture's. Held by the capture's
    /// stream and its connections only, so a call's pipeline goes with them.
    std::weak_ptr<GstCaptureSession> m_session;
};
