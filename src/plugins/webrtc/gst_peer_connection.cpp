#include "plugins/webrtc/gst_peer_connection.h"

#include "core/async/run_on_worker.h"
#include "core/logger/app_logger.h"
#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_ice_servers.h"
#include "plugins/webrtc/gst_includes.h"
#include "plugins/webrtc/gst_local_track.h"
#include "plugins/webrtc/gst_peer_bridge.h"
#include "plugins/webrtc/gst_receive_branch.h"
#include "plugins/webrtc/gst_remote_stream.h"
#include "plugins/webrtc/gst_sdp_exchange.h"
#include "plugins/webrtc/gst_take_down.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <stdexcept>

namespace {

std::atomic<int> g_liveWebRtcBins{0};

} // namespace

QCoro::Task<std::shared_ptr<RtcPeerConnection>> GstPeerConnection::open(std::shared_ptr<GstCaptureSession> session,
                                                                         WebRtcStackOptions options,
                                                                         QJsonObject configuration)
{
    const GstIceServers servers = options.loopbackOnly ? GstIceServers{} : GstIceServers::fromConfiguration(configuration);

    auto bridge = std::make_shared<GstPeerBridge>();
    bridge->options = options;
    bridge->pipeline = session->pipeline;
    static std::atomic<int> counter{0};
    bridge->remote = std::make_shared<GstRemoteStream>(QStringLiteral("remote-%1").arg(++counter));
    const bool loopbackOnly = options.loopbackOnly;

    auto adding = runOnWorker(QThreadPool::globalInstance(), [session, bridge, servers, loopbackOnly] {
        GstElement* webrtc = gst_element_factory_make("webrtcbin", nullptr);
        if (!webrtc)
            throw std::runtime_error("webrtcbin");
        gst_object_ref_sink(webrtc);
        ++g_liveWebRtcBins;
        g_object_weak_ref(G_OBJECT(webrtc), [](gpointer, GObject*) { --g_liveWebRtcBins; }, nullptr);
        g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        servers.applyTo(webrtc, loopbackOnly);
        GstPeerBridge::followConnection(webrtc, bridge);
        GstReceiveBranch::follow(webrtc, bridge);
        gst_bin_add(GST_BIN(session->pipeline), webrtc);
        gst_element_sync_state_with_parent(webrtc);
        return webrtc;
    });
    GstElement* webrtc = co_await adding;
    co_return std::make_shared<GstPeerConnection>(session, webrtc, bridge);
}

GstPeerConnection::GstPeerConnection(std::shared_ptr<GstCaptureSession> session, GstElement* webrtc,
                                     std::shared_ptr<GstPeerBridge> bridge)
    : m_session(std::move(session))
    , m_webrtc(webrtc)
    , m_bridge(std::move(bridge))
{
    std::lock_guard lock(m_bridge->mutex);
    m_bridge->target = this;
}

GstPeerConnection::~GstPeerConnection()
{
    {
        std::lock_guard lock(m_bridge->mutex);
        m_bridge->target = nullptr;
    }
    if (!m_closed) {
        // Stopping joins GStreamer's threads: never on the caller's thread.
        GstTakeDown::threads()->start([session = m_session, webrtc = m_webrtc, bridge = m_bridge, feeders = m_feeders] {
            release(session, webrtc, bridge, feeders);
        });
    } else {
        gst_object_unref(m_webrtc);
    }
}

void GstPeerConnection::addTrack(std::shared_ptr<RtcMediaTrack> track, std::shared_ptr<RtcMediaStream>)
{
    auto* local = dynamic_cast<GstLocalTrack*>(track.get());
    if (!local || !local->tee() || m_closed)
        throw std::runtime_error("not a track of this stack");
    if (local->session() != m_session)
        throw std::runtime_error("a track of another capture");
    m_feeders.append(GstTrackFeeder::link(m_session->pipeline, local->tee(), m_webrtc, local->kind()));
}

QCoro::Task<RtcSessionDescription> GstPeerConnection::createOffer(RtcOfferOptions)
{
    auto future = describe("create-offer", QStringLiteral("offer"));
    const RtcSessionDescription description = co_await future;
    co_return description;
}

QCoro::Task<RtcSessionDescription> GstPeerConnection::createAnswer(RtcOfferOptions)
{
    auto future = describe("create-answer", QStringLiteral("answer"));
    const RtcSessionDescription description = co_await future;
    co_return description;
}

QCoro::Task<> GstPeerConnection::setLocalDescription(RtcSessionDescription description)
{
    auto future = apply("set-local-description", description);
    co_await future;
}

QCoro::Task<> GstPeerConnection::setRemoteDescription(RtcSessionDescription description)
{
    QPointer<GstPeerConnection> self(this);
    auto future = apply("set-remote-description", description);
    co_await future;
    if (self)
        m_remote = description;
}

QCoro::Task<> GstPeerConnection::addCandidate(RtcIceCandidate candidate)
{
    if (m_closed || !candidate.candidate || candidate.candidate->isEmpty())
        co_return;
    if (m_bridge->options.loopbackOnly && !GstIceServers::isLoopbackCandidate(*candidate.candidate))
        co_return;
    const QByteArray text = candidate.candidate->toUtf8();
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(candidate.sdpMLineIndex.value_or(0)), text.constData());
    co_return;
}

QCoro::Task<> GstPeerConnection::restartIce()
{
    appLog().d(QStringLiteral("[call] restartIce: não suportado por esta pilha"));
    co_return;
}

QCoro::Task<> GstPeerConnection::close()
{
    if (m_closed)
        co_return;
    m_closed = true;
    QPointer<GstPeerConnection> self(this);
    auto session = m_session;
    auto bridge = m_bridge;
    auto feeders = m_feeders;
    GstElement* webrtc = m_webrtc;
    gst_object_ref(webrtc);
    auto releasing = runOnWorker(GstTakeDown::threads(), [session, webrtc, bridge, feeders] {
        release(session, webrtc, bridge, feeders);
        return true;
    });
    co_await releasing;
    if (self)
        setState(RtcConnectionState::Closed);
}

void GstPeerConnection::setState(RtcConnectionState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit connectionStateChanged(state);
}

void GstPeerConnection::announceTrack()
{
    emit track({m_bridge->remote});
}

int GstPeerConnection::liveWebRtcBins()
{
    return g_liveWebRtcBins.load();
}

void GstPeerConnection::release(std::shared_ptr<GstCaptureSession> session, GstElement* webrtc,
                                std::shared_ptr<GstPeerBridge> bridge, QList<GstTrackFeeder> feeders)
{
    // From here on no receive branch joins; those that did are taken down below.
    const QList<GstElement*> receivers = bridge->close();
    for (const GstTrackFeeder& feeder : feeders)
        feeder.detach();
    // Stopped first, webrtcbin lets go of what the queues push into it and feeds the
    // receive branches nothing more.
    GstTakeDown::stop(webrtc);
    for (const GstTrackFeeder& feeder : feeders)
        feeder.remove(session->pipeline);
    for (GstElement* receiver : receivers)
        GstTakeDown::remove(session->pipeline, receiver);
    GstTakeDown::remove(session->pipeline, webrtc);
}

QFuture<RtcSessionDescription> GstPeerConnection::describe(const char* action, const QString& type)
{
    if (m_closed)
        return GstSdpExchange::failed<RtcSessionDescription>("closed");
    return GstSdpExchange::describe(m_webrtc, action, type);
}

QFuture<bool> GstPeerConnection::apply(const char* action, const RtcSessionDescription& description)
{
    if (m_closed)
        return GstSdpExchange::failed<bool>("unusable session description");
    return GstSdpExchange::apply(m_webrtc, action, description);
}
