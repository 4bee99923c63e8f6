#include "platform/webrtc/gst_local_stream.h"

#include "platform/webrtc/gst_capture_session.h"
#include "platform/webrtc/video_frame_fanout.h"

GstLocalStream::GstLocalStream(QString id, QList<std::shared_ptr<RtcMediaTrack>> tracks,
                               std::shared_ptr<GstCaptureSession> session)
    : m_id(std::move(id))
    , m_tracks(std::move(tracks))
    , m_session(std::move(session))
{
}

QCoro::Task<> GstLocalStream::dispose()
{
    m_tracks.clear();
    m_session.reset();
    co_return;
}

void GstLocalStream::attachVideoSink(QVideoSink* sink)
{
    if (m_session)
        m_session->selfFrames->attach(sink);
}

void GstLocalStream::detachVideoSink(QVideoSink* sink)
{
    if (m_session)
        m_session->selfFrames->detach(sink);
}
