#pragma once

#include "platform/webrtc/rtc_media_stream.h"

#include <memory>

class GstCaptureSession;
class VideoFrameFanout;

/// A capture as a media stream: its tracks, and the camera's own picture for self views.
/// Disposing lets go of the capture's pipeline (it stops once no connection feeds from it).
class GstLocalStream final : public RtcMediaStream {
public:
    GstLocalStream(QString id, QList<std::shared_ptr<RtcMediaTrack>> tracks, std::shared_ptr<GstCaptureSession> session);

    QString id() const override { return m_id; }
    QList<std::shared_ptr<RtcMediaTrack>> tracks() const override { return m_tracks; }
    QCoro::Task<> dispose() override;
    void attachVideoSink(QObject* sink) override;
    void detachVideoSink(QObject* sink) override;

private:
    QString m_id;
    QList<std::shared_ptr<RtcMediaTrack>> m_tracks;
    std::shared_ptr<GstCaptureSession> m_session;
    /// The camera's own picture; kept past disposal so that a view let go later still blanks.
    std::shared_ptr<VideoFrameFanout> m_selfFrames;
};
