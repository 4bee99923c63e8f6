#pragma once

#include "platform/webrtc/rtc_media_stream.h"
#include "platform/webrtc/rtc_types.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

/// One WebRTC peer connection. Its signals are emitted on the thread that created it
/// (an implementation whose stack calls back on threads of its own hands the calls over
/// queued).
class RtcPeerConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Sends the track to the peer; throws when the track cannot be added.
    virtual void addTrack(std::shared_ptr<RtcMediaTrack> track, std::shared_ptr<RtcMediaStream> stream) = 0;
    virtual QCoro::Task<RtcSessionDescription> createOffer(RtcOfferOptions options) = 0;
    virtual QCoro::Task<RtcSessionDescription> createAnswer(RtcOfferOptions options) = 0;
    virtual QCoro::Task<> setLocalDescription(RtcSessionDescription description) = 0;
    virtual QCoro::Task<> setRemoteDescription(RtcSessionDescription description) = 0;
    /// Absent until a remote description was set.
    virtual std::optional<RtcSessionDescription> remoteDescription() const = 0;
    virtual QCoro::Task<> addCandidate(RtcIceCandidate candidate) = 0;
    virtual QCoro::Task<> restartIce() = 0;
    /// Ends the connection; may take time or fail.
    virtual QCoro::Task<> close() = 0;
    virtual RtcConnectionState connectionState() const = 0;

signals:
    /// A local candidate; one without text marks the end of gathering.
    void iceCandidate(const RtcIceCandidate& candidate);
    /// Remote media arrived, with the streams it belongs to.
    void track(const QList<std::shared_ptr<RtcMediaStream>>& streams);
    void connectionStateChanged(RtcConnectionState state);
};
