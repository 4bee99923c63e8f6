#pragma once

#include "platform/webrtc/web_rtc_stack.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

/// The WebRTC stack on GStreamer 1.22's webrtcbin: Opus audio and VP8 video, max-bundle,
/// ICE through libnice.
///
/// GStreamer starts with the first capture or connection, never before; its elements are
/// checked then, and a missing one makes every request fail with an AppException that
/// tells the user calls are unavailable. One pipeline per capture encodes once and feeds
/// every peer connection through a tee. GStreamer's callbacks, which arrive on its own
/// threads, reach the objects here queued on the thread that created them; state changes
/// that may block run on worker threads.
class GstWebRtcStack final : public WebRtcStack {
public:
    struct Options {
        /// Capture and playback as gst-launch descriptions.
        QString audioSource = QStringLiteral("autoaudiosrc");
        QString videoSource = QStringLiteral("autovideosrc");
        QString audioSink = QStringLiteral("autoaudiosink");
        /// Where a peer's decoded I420 frames end. A fakesink named "kova_frames" with
        /// handoffs hands them to the views that show the stream.
        QString videoSink = QStringLiteral("fakesink name=kova_frames sync=false signal-handoffs=true");
        /// ICE on 127.0.0.1 only, without STUN or TURN (tests and benchmarks).
        bool loopbackOnly = false;
    };

    GstWebRtcStack();
    explicit GstWebRtcStack(Options options);
    ~GstWebRtcStack() override;

    QCoro::Task<std::shared_ptr<RtcMediaStream>> getUserMedia(RtcMediaConstraints constraints) override;
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> createPeerConnection(QJsonObject configuration) override;
    /// One camera on the desktop: nothing to switch.
    QCoro::Task<> switchCamera(std::shared_ptr<RtcMediaTrack> track) override;
    /// No speakerphone on the desktop.
    QCoro::Task<> setSpeakerphone(bool on) override;

    /// The elements a call needs that this system lacks (starts GStreamer when needed).
    static QStringList missingElements(const Options& options);

    struct Session;

private:
    QCoro::Task<> ensureStarted();
    std::shared_ptr<Session> currentSession();

    Options m_options;
    std::shared_ptr<Session> m_session;
};

/// Decoded buffers received from a remote peer, by kind (for tests and benchmarks).
class GstRemoteMediaCounter {
public:
    virtual ~GstRemoteMediaCounter() = default;
    virtual qint64 audioBuffers() const = 0;
    virtual qint64 videoBuffers() const = 0;
};
