#include "plugins/webrtc/gst_local_stream.h"

#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/video_frame_fanout.h"

GstLocalStream::GstLocalStream(QString id, QList<std::shared_ptr<RtcMediaTrack>> tracks,
                               std::shared_ptr<GstCaptureSession> session)
    : m_id(std::move(id))
    , m_tracks(std::move(tracks))
    , m_session(std::move(session))
    , m_selfFrames(m_session ? m_session->selfFrames : nullptr)
{
}

QCoro::Task<> GstLocalStream::dispose()
{
    m_tracks.clear();
    m_session.reset();
    co_return;
}

void GstLocalStream::attachVideoSink(QObject* sink)
{
    if (m_session && m_selfFrames)
        m_selfFrames->attach(sink);
}

void GstLocalStream::detachVideoSink(QObject* sink)
{
    if (m_selfFrames)
        m_selfFrames->detach(sink);
}
