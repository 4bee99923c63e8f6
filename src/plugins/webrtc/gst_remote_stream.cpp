/*
 * Keeps a peer's growing track list behind a lock, as GStreamer's threads add to it while others
 * read, and passes views on to the fanout that the receive branches feed.
 */
#include "plugins/webrtc/gst_remote_stream.h"

#include "plugins/webrtc/gst_remote_track.h"
#include "plugins/webrtc/video_frame_fanout.h"

GstRemoteStream::GstRemoteStream(QString id)
    : m_id(std::move(id))
    , m_frames(std::make_shared<VideoFrameFanout>())
{
}

QList<std::shared_ptr<RtcMediaTrack>> GstRemoteStream::tracks() const
{
    std::lock_guard lock(m_mutex);
    // A copy, so callers iterate without the lock.
    return m_tracks;
}

void GstRemoteStream::attachVideoSink(QObject* sink)
{
    m_frames->attach(sink);
}

void GstRemoteStream::detachVideoSink(QObject* sink)
{
    m_frames->detach(sink);
}

void GstRemoteStream::addTrack(RtcMediaTrack::Kind kind)
{
    std::lock_guard lock(m_mutex);
    // Numbered from zero: remote-1-0, then remote-1-1.
    m_tracks.append(std::make_shared<GstRemoteTrack>(kind, m_id + QStringLiteral("-%1").arg(m_tracks.size())));
}
