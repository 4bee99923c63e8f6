/*
 * Runs a webrtcbin inside the capture's pipeline and presents it as an RtcPeerConnection.
 * Building, linking and stopping go to worker threads, while the object's own state changes on its
 * thread, to which the bridge queues what GStreamer reports. Tracks are linked through a chain of
 * futures, and offers, answers and descriptions wait on that chain before they reach webrtcbin.
 * The closed flag and the bridge's target decide who may still call whom. Both closing and
 * destruction end in the same static release, which works on copies because the object may be gone
 * by then.
 */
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

// Atomic because it rises on the worker that builds an element and falls on whichever thread drops
// that element's last reference.
std::atomic<int> g_liveWebRtcBins{0};

} // namespace

QCoro::Task<std::shared_ptr<RtcPeerConnection>> GstPeerConnection::open(std::shared_ptr<GstCaptureSession> session,
                                                                         WebRtcStackOptions options,
                                                                         QJsonObject configuration)
{
    // Default servers in loopback mode, so whatever the configuration lists is not even read.
    const GstIceServers servers = options.loopbackOnly ? GstIceServers{} : GstIceServers::fromConfiguration(configuration);

    auto bridge = std::make_shared<GstPeerBridge>();
    bridge->options = options;
    bridge->pipeline = session->pipeline;
    static std::atomic<int> counter{0};
    // The number grows through the whole process: the first connection's stream is remote-1, the
    // next remote-2, even when the first is gone.
    bridge->remote = std::make_shared<GstRemoteStream>(QStringLiteral("remote-%1").arg(++counter));
    const bool loopbackOnly = options.loopbackOnly;

    auto adding = runOnWorker(QThreadPool::globalInstance(), [session, bridge, servers, loopbackOnly] {
        GstElement* webrtc = gst_element_factory_make("webrtcbin", nullptr);
        if (!webrtc)
            throw std::runtime_error("webrtcbin");
        // A factory returns a floating reference, which gst_bin_add would take over. Sinking it
        // first gives the connection a reference of its own, so the pointer stays valid whatever
        // the pipeline does with its own.
        gst_object_ref_sink(webrtc);
        ++g_liveWebRtcBins;
        // Runs when the element itself is disposed, so the count shows an element that something
        // still holds after its connection has gone.
        g_object_weak_ref(G_OBJECT(webrtc), [](gpointer, GObject*) { --g_liveWebRtcBins; }, nullptr);
        g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        servers.applyTo(webrtc, loopbackOnly);
        // Handlers go on before the element joins the pipeline and starts, so no early pad,
        // candidate or state change is missed.
        GstPeerBridge::followConnection(webrtc, bridge);
        GstReceiveBranch::follow(webrtc, bridge);
        gst_bin_add(GST_BIN(session->pipeline), webrtc);
        gst_element_sync_state_with_parent(webrtc);
        return webrtc;
    });
    GstElement* webrtc = co_await adding;
    co_return std::make_shared<GstPeerConnection>(session, webrtc, bridge);
}

// Starts the chain with a finished, empty list: the first track has something to follow, and a
// description asked for without tracks does not wait. The bridge can hand calls over only once the
// target is set here.
GstPeerConnection::GstPeerConnection(std::shared_ptr<GstCaptureSession> session, GstElement* webrtc,
                                     std::shared_ptr<GstPeerBridge> bridge)
    : m_session(std::move(session))
    , m_webrtc(webrtc)
    , m_bridge(std::move(bridge))
    , m_feeders(QtFuture::makeReadyFuture(QList<GstTrackFeeder>()))
{
    std::lock_guard lock(m_bridge->mutex);
    m_bridge->target = this;
}

GstPeerConnection::~GstPeerConnection()
{
    {
        // Cleared under the bridge's lock, which its users on GStreamer's threads share, before
        // any member goes.
        std::lock_guard lock(m_bridge->mutex);
        m_bridge->target = nullptr;
    }
    if (!m_closed) {
        // Stopping joins GStreamer's threads: never on the caller's thread.
        GstTakeDown::threads()->start([session = m_session, webrtc = m_webrtc, bridge = m_bridge, feeders = m_feeders] {
            release(session, webrtc, bridge, feeders.result());
        });
    } else {
        // close() took a further reference for its release, so the one taken in open() is still
        // held and is given back here.
        gst_object_unref(m_webrtc);
    }
}

void GstPeerConnection::addTrack(std::shared_ptr<RtcMediaTrack> track, std::shared_ptr<RtcMediaStream>)
{
    auto* local = dynamic_cast<GstLocalTrack*>(track.get());
    // The cast gives null for a null track as well as for one of another stack.
    if (!local || !local->tee() || m_closed)
        throw std::runtime_error("not a track of this stack");
    // The tee and webrtcbin must sit in the same pipeline to be linked.
    if (local->session() != m_session)
        throw std::runtime_error("a track of another capture");
    // Linking waits for a moment when nothing passes the tee: on a worker, one track after
    // the other, in the order they were added (the order of the offer's media).
    m_feeders = m_feeders.then(QThreadPool::globalInstance(), [session = m_session, tee = local->tee(), webrtc = m_webrtc,
                                                                kind = local->kind()](QList<GstTrackFeeder> feeders) {
        // Caught inside the step: an exception leaving it would pass down the chain, skip the
        // links after it and make the result throw in release. With three tracks of which the
        // second fails, the list ends with the first and the third.
        try {
            feeders.append(GstTrackFeeder::link(session->pipeline, tee, webrtc, kind));
        } catch (const std::exception& error) {
            appLog().d(QStringLiteral("[call] addTrack falhou: %1").arg(QString::fromUtf8(error.what())));
        }
        return feeders;
    });
}

QCoro::Task<RtcSessionDescription> GstPeerConnection::createOffer(RtcOfferOptions)
{
    return describe("create-offer", QStringLiteral("offer"));
}

QCoro::Task<RtcSessionDescription> GstPeerConnection::createAnswer(RtcOfferOptions)
{
    return describe("create-answer", QStringLiteral("answer"));
}

QCoro::Task<> GstPeerConnection::setLocalDescription(RtcSessionDescription description)
{
    return apply("set-local-description", std::move(description));
}

QCoro::Task<> GstPeerConnection::setRemoteDescription(RtcSessionDescription description)
{
    QPointer<GstPeerConnection> self(this);
    co_await apply("set-remote-description", description);
    // Stored only after webrtcbin took the description, so a failed one leaves the earlier value.
    // The object may have been destroyed during the wait, hence the guard.
    if (self)
        m_remote = description;
}

QCoro::Task<> GstPeerConnection::addCandidate(RtcIceCandidate candidate)
{
    // An empty candidate, the usual mark for the end of a peer's candidates, is dropped like a
    // missing one.
    if (m_closed || !candidate.candidate || candidate.candidate->isEmpty())
        co_return;
    if (m_bridge->options.loopbackOnly && !GstIceServers::isLoopbackCandidate(*candidate.candidate))
        co_return;
    const QByteArray text = candidate.candidate->toUtf8();
    // A candidate without a media line index goes to index 0. Unlike the descriptions, this does
    // not wait for the tracks to be linked.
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
    // Set before the first wait: a second close returns at once without waiting for the first,
    // addTrack throws from now on, and descriptions still waiting for their tracks fail.
    m_closed = true;
    QPointer<GstPeerConnection> self(this);
    auto session = m_session;
    auto bridge = m_bridge;
    auto feeders = m_feeders;
    GstElement* webrtc = m_webrtc;
    // The release needs its own reference, because the destructor may run during the wait and give
    // back the connection's.
    gst_object_ref(webrtc);
    auto releasing = runOnWorker(GstTakeDown::threads(), [session, webrtc, bridge, feeders] {
        release(session, webrtc, bridge, feeders.result());
        return true;
    });
    co_await releasing;
    // Closed is announced only after the release has ended, and only if someone still holds the
    // object.
    if (self)
        setState(RtcConnectionState::Closed);
}

void GstPeerConnection::setState(RtcConnectionState state)
{
    // A repeated state emits nothing.
    if (state == m_state)
        return;
    m_state = state;
    emit connectionStateChanged(state);
}

void GstPeerConnection::announceTrack()
{
    // The same stream goes out for each track, so a peer sending audio and video causes two
    // signals with one stream that has grown in between.
    emit track({m_bridge->remote});
}

int GstPeerConnection::liveWebRtcBins()
{
    return g_liveWebRtcBins.load();
}

// Blocks while elements stop, so it belongs on GstTakeDown's threads. Everything it needs comes as
// arguments, as no connection may be left.
void GstPeerConnection::release(std::shared_ptr<GstCaptureSession> session, GstElement* webrtc,
                                std::shared_ptr<GstPeerBridge> bridge, QList<GstTrackFeeder> feeders)
{
    // From here on no receive branch joins; those that did are taken down below.
    const QList<GstElement*> receivers = bridge->close();
    // Their handlers hold the bridge: without them, it goes with the connection whatever
    // the elements' stops do.
    GstPeerBridge::disconnectSignals(webrtc);
    for (GstElement* receiver : receivers)
        GstPeerBridge::disconnectSignals(receiver);
    for (const GstTrackFeeder& feeder : feeders)
        feeder.detach();
    // Stopped first, webrtcbin lets go of what the queues push into it and feeds the
    // receive branches nothing more.
    if (!GstTakeDown::stop(webrtc)) {
        // Their stops would wait for webrtcbin: everything stays, locked, until the capture
        // stops.
        for (const GstTrackFeeder& feeder : feeders)
            feeder.giveUp();
        for (GstElement* receiver : receivers)
            GstTakeDown::giveUp(receiver);
        GstTakeDown::giveUp(webrtc);
        return;
    }
    // Only reached with webrtcbin stopped, so these removals do not wait on it.
    for (const GstTrackFeeder& feeder : feeders)
        feeder.remove(session->pipeline);
    for (GstElement* receiver : receivers)
        GstTakeDown::remove(session->pipeline, receiver);
    GstTakeDown::remove(session->pipeline, webrtc);
}

QCoro::Task<bool> GstPeerConnection::tracksLinkedAndOpen()
{
    QPointer<GstPeerConnection> self(this);
    // A copy, because addTrack replaces the member: a track added during the wait does not prolong
    // it.
    auto linking = m_feeders;
    co_await linking;
    // The guard comes first, since the flag may be read only while the object exists.
    co_return self && !m_closed;
}

QCoro::Task<RtcSessionDescription> GstPeerConnection::describe(const char* action, QString type)
{
    if (!co_await tracksLinkedAndOpen())
        throw std::runtime_error("closed");
    // The last use of a member: the wait below needs nothing of the object, which may go
    // meanwhile.
    auto describing = GstSdpExchange::describe(m_webrtc, action, type);
    co_return co_await describing;
}

QCoro::Task<> GstPeerConnection::apply(const char* action, RtcSessionDescription description)
{
    if (!co_await tracksLinkedAndOpen())
        throw std::runtime_error("unusable session description");
    auto applying = GstSdpExchange::apply(m_webrtc, action, description);
    co_await applying;
}
