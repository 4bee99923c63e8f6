#pragma once

#include "platform/webrtc/web_rtc_stack_options.h"
#include "plugins/webrtc/gst_track_feeder.h"
#include "platform/webrtc/rtc_peer_connection.h"

#include <QFuture>
#include <QJsonObject>

#include <memory>

class GstCaptureSession;
struct GstPeerBridge;
typedef struct _GstElement GstElement;

/// A peer connection as a webrtcbin inside the capture's pipeline. Local tracks reach it
/// through the capture's tees; what it receives is played and shown by its receive branch.
/// GStreamer's callbacks reach it queued on its own thread, through the bridge.
///
/// A track is linked on a worker (the tee's pad waits for a moment when nothing passes the
/// tee); the descriptions wait for the tracks added before them. A track of this stack whose
/// link fails is logged and left out of the offer.
///
/// Closing (or going away unclosed) releases its elements on GstTakeDown's threads, in this
/// order: the bridge takes no more receive branches and the elements' signal handlers go,
/// the tees stop feeding it, webrtcbin stops, then the tee branches' queues, the receive
/// branches and webrtcbin leave the pipeline; each element is taken down as GstTakeDown
/// does, so no state change of the running pipeline starts it again. When webrtcbin does
/// not stop in time, nothing of the connection waits on it: all of it is given up to the
/// pipeline, locked, and stops with the capture.
class GstPeerConnection final : public RtcPeerConnection {
public:
    /// A new connection in `session`'s pipeline with the ICE servers of `configuration`
    /// (none in loopback mode); webrtcbin is built and started on a worker thread.
    static QCoro::Task<std::shared_ptr<RtcPeerConnection>> open(std::shared_ptr<GstCaptureSession> session,
                                                                WebRtcStackOptions options, QJsonObject configuration);
    /// The connections' webrtcbins of this process that GStreamer has not yet freed.
    static int liveWebRtcBins();

    GstPeerConnection(std::shared_ptr<GstCaptureSession> session, GstElement* webrtc, std::shared_ptr<GstPeerBridge> bridge);
    ~GstPeerConnection() override;

    void addTrack(std::shared_ptr<RtcMediaTrack> track, std::shared_ptr<RtcMediaStream> stream) override;
    QCoro::Task<RtcSessionDescription> createOffer(RtcOfferOptions options) override;
    QCoro::Task<RtcSessionDescription> createAnswer(RtcOfferOptions options) override;
    QCoro::Task<> setLocalDescription(RtcSessionDescription description) override;
    QCoro::Task<> setRemoteDescription(RtcSessionDescription description) override;
    std::optional<RtcSessionDescription> remoteDescription() const override { return m_remote; }
    QCoro::Task<> addCandidate(RtcIceCandidate candidate) override;
    /// webrtcbin 1.22 has no ICE restart: a failed connection stays failed.
    QCoro::Task<> restartIce() override;
    QCoro::Task<> close() override;
    RtcConnectionState connectionState() const override { return m_state; }

    // What the bridge hands over from GStreamer's threads.
    void setState(RtcConnectionState state);
    void announceCandidate(const RtcIceCandidate& candidate) { emit iceCandidate(candidate); }
    void announceTrack();

private:
    static void release(std::shared_ptr<GstCaptureSession> session, GstElement* webrtc,
                        std::shared_ptr<GstPeerBridge> bridge, QList<GstTrackFeeder> feeders);
    /// Waits for the tracks added so far to be linked; false when the connection closed or
    /// went meanwhile.
    QCoro::Task<bool> tracksLinkedAndOpen();
    /// Runs webrtcbin's `action` once the tracks added so far are linked.
    QCoro::Task<RtcSessionDescription> describe(const char* action, QString type);
    QCoro::Task<> apply(const char* action, RtcSessionDescription description);

    std::shared_ptr<GstCaptureSession> m_session;
    GstElement* m_webrtc;
    std::shared_ptr<GstPeerBridge> m_bridge;
    /// The tracks' feeders, complete once every track added so far is linked.
    QFuture<QList<GstTrackFeeder>> m_feeders;
    std::optional<RtcSessionDescription> m_remote;
    RtcConnectionState m_state = RtcConnectionState::New;
    bool m_closed = false;
};
