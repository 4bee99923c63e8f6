/*
 * Serves requests for captures and connections that share one pipeline. Each first awaits
 * GStreamer's start, then builds any pipeline it needs on a worker thread. m_session links the
 * two: a capture stores its session there, and a connection joins it while it is alive or else
 * gets an empty pipeline.
 */
#include "plugins/webrtc/gst_web_rtc_stack.h"

#include "core/async/run_on_worker.h"
#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_local_stream.h"
#include "plugins/webrtc/gst_local_track.h"
#include "plugins/webrtc/gst_peer_connection.h"
#include "plugins/webrtc/gst_runtime.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>

#include <atomic>

GstWebRtcStack::GstWebRtcStack()
    : GstWebRtcStack(Options{})
{
}

GstWebRtcStack::GstWebRtcStack(Options options)
    : m_options(std::move(options))
{
}

GstWebRtcStack::~GstWebRtcStack() = default;

QStringList GstWebRtcStack::missingElements(const Options& options)
{
    return GstRuntime::missingElements(options);
}

QCoro::Task<std::shared_ptr<RtcMediaStream>> GstWebRtcStack::getUserMedia(RtcMediaConstraints constraints)
{
    auto starting = GstRuntime::ensureStarted(m_options);
    co_await starting;
    // The worker gets copies of the options and the video flag, so it never touches this object.
    auto building = runOnWorker(QThreadPool::globalInstance(), [options = m_options, video = constraints.video] {
        return GstCaptureSession::launch(options, video);
    });
    GstElement* pipeline = co_await building;
    const std::shared_ptr<GstCaptureSession> session = GstCaptureSession::adopt(pipeline, constraints.video);
    m_session = session;

    static std::atomic<int> counter{0};
    // Shared by all stacks, so labels do not repeat within the process: the first capture gives
    // "audio-1", "video-1" and "local-1".
    const int n = ++counter;
    QList<std::shared_ptr<RtcMediaTrack>> tracks{
        std::make_shared<GstLocalTrack>(RtcMediaTrack::Kind::Audio, QStringLiteral("audio-%1").arg(n), session)};
    if (constraints.video)
        tracks.append(std::make_shared<GstLocalTrack>(RtcMediaTrack::Kind::Video, QStringLiteral("video-%1").arg(n), session));
    co_return std::make_shared<GstLocalStream>(QStringLiteral("local-%1").arg(n), tracks, session);
}

QCoro::Task<std::shared_ptr<RtcPeerConnection>> GstWebRtcStack::createPeerConnection(QJsonObject configuration)
{
    auto starting = GstRuntime::ensureStarted(m_options);
    co_await starting;
    // The strong reference is held until the connection is open, so the session cannot end during
    // the wait below.
    std::shared_ptr<GstCaptureSession> session = m_session.lock();
    if (!session) {
        // Nothing captured yet: an empty pipeline to receive into.
        auto building = runOnWorker(QThreadPool::globalInstance(), [] { return GstCaptureSession::launchEmpty(); });
        session = std::make_shared<GstCaptureSession>();
        session->pipeline = co_await building;
        // Stored only once the pipeline exists, so a failed launch leaves nothing to join. Later
        // connections share this session while it lives, until a new capture takes its place.
        m_session = session;
    }
    auto opening = GstPeerConnection::open(session, m_options, std::move(configuration));
    co_return co_await opening;
}

QCoro::Task<> GstWebRtcStack::switchCamera(std::shared_ptr<RtcMediaTrack>)
{
    co_return;
}

QCoro::Task<> GstWebRtcStack::setSpeakerphone(bool)
{
    co_return;
}
