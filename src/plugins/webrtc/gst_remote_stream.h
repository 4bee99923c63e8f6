#pragma once

#include "platform/webrtc/rtc_remote_media_counter.h"
#include "platform/webrtc/rtc_media_stream.h"

#include <atomic>
#include <memory>
#include <mutex>

class VideoFrameFanout;

/// A peer's media as it arrives: a track per decoded branch, the decoded buffers counted
/// by kind, and the decoded pictures for the views. Tracks are added on GStreamer's threads.
class GstRemoteStream final : public RtcMediaStream, public RtcRemoteMediaCounter {
public:
    explicit GstRemoteStream(QString id);

    QString id() const override { return m_id; }
    QList<std::shared_ptr<RtcMediaTrack>> tracks() const override;
    QCoro::Task<> dispose() override { co_return; }
    void attachVideoSink(QObject* sink) override;
    void detachVideoSink(QObject* sink) override;
    const std::shared_ptr<VideoFrameFanout>& frames() const { return m_frames; }
    qint64 audioBuffers() const override { return m_audio->load(); }
    qint64 videoBuffers() const override { return m_video->load(); }

    /// Safe from any thread.
    void addTrack(RtcMediaTrack::Kind kind);
    /// The count of `kind`'s decoded buffers; a branch that counts holds it, so it may outlive
    /// the stream.
    const std::shared_ptr<std::atomic<qint64>>& counter(RtcMediaTrack::Kind kind) const
    {
        return kind == RtcMediaTrack::Kind::Audio ? m_audio : m_video;
    }

private:
    QString m_id;
    mutable std::mutex m_mutex;
    QList<std::shared_ptr<RtcMediaTrack>> m_tracks;
    std::shared_ptr<std::atomic<qint64>> m_audio = std::make_shared<std::atomic<qint64>>(0);
    std::shared_ptr<std::atomic<qint64>> m_video = std::make_shared<std::atomic<qint64>>(0);
    std::shared_ptr<VideoFrameFanout> m_frames;
};
