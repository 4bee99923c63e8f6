#include "plugins/webrtc/gst_local_track.h"

#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_includes.h"

GstLocalTrack::GstLocalTrack(Kind kind, QString id, std::shared_ptr<GstCaptureSession> session)
    : m_kind(kind)
    , m_id(std::move(id))
    , m_session(std::move(session))
{
}

void GstLocalTrack::setEnabled(bool enabled)
{
    m_enabled = enabled;
    apply();
}

QCoro::Task<> GstLocalTrack::stop()
{
    m_stopped = true;
    apply();
    co_return;
}

GstElement* GstLocalTrack::tee() const
{
    return m_kind == Kind::Audio ? m_session->audioTee : m_session->videoTee;
}

void GstLocalTrack::apply()
{
    const bool on = m_enabled && !m_stopped;
    if (m_kind == Kind::Audio && m_session->volume)
        g_object_set(m_session->volume, "mute", on ? FALSE : TRUE, nullptr);
    if (m_kind == Kind::Video && m_session->valve)
        g_object_set(m_session->valve, "drop", on ? FALSE : TRUE, nullptr);
}
