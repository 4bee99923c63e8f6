#include "plugins/webrtc/gst_peer_bridge.h"

#include "plugins/webrtc/gst_ice_servers.h"
#include "plugins/webrtc/gst_includes.h"
#include "plugins/webrtc/gst_peer_connection.h"

#include <QMetaObject>

#include <utility>

namespace {

using GstBridgeRef = std::shared_ptr<GstPeerBridge>;

void gstFreeBridgeRef(gpointer data, GClosure*)
{
    delete static_cast<GstBridgeRef*>(data);
}

/// The handlers connectSignal gave an element, kept on the element.
using GstBridgeHandlers = QList<gulong>;

GQuark gstBridgeHandlersQuark()
{
    static const GQuark quark = g_quark_from_static_string("kova-bridge-handlers");
    return quark;
}

// --- GStreamer callbacks (its threads) ----------------------------------------------------

void gstOnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data)
{
    const GstBridgeRef& bridge = *static_cast<GstBridgeRef*>(data);
    const QString text = QString::fromUtf8(candidate ? candidate : "");
    if (bridge->options.loopbackOnly && !text.isEmpty() && !GstIceServers::isLoopbackCandidate(text))
        return;
    RtcIceCandidate ice;
    if (!text.isEmpty())
        ice.candidate = text;
    ice.sdpMLineIndex = int(mline);
    bridge->post([ice](GstPeerConnection& pc) { pc.announceCandidate(ice); });
}

void gstOnConnectionState(GstElement* webrtc, GParamSpec*, gpointer data)
{
    const GstBridgeRef& bridge = *static_cast<GstBridgeRef*>(data);
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    RtcConnectionState mapped = RtcConnectionState::New;
    switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: mapped = RtcConnectionState::Connecting; break;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: mapped = RtcConnectionState::Connected; break;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: mapped = RtcConnectionState::Disconnected; break;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: mapped = RtcConnectionState::Failed; break;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: mapped = RtcConnectionState::Closed; break;
    default: break;
    }
    bridge->post([mapped](GstPeerConnection& pc) { pc.setState(mapped); });
}

} // namespace

void GstPeerBridge::post(std::function<void(GstPeerConnection&)> call)
{
    std::lock_guard lock(mutex);
    if (!target || m_closing)
        return;
    GstPeerConnection* pc = target;
    QMetaObject::invokeMethod(pc, [pc, call = std::move(call)] { call(*pc); }, Qt::QueuedConnection);
}

bool GstPeerBridge::addReceiver(GstElement* receiver, const std::function<void(GstElement*)>& start)
{
    std::lock_guard lock(mutex);
    if (m_closing) {
        gst_object_unref(gst_object_ref_sink(receiver));
        return false;
    }
    m_receivers.append(GST_ELEMENT(gst_object_ref_sink(receiver)));
    gst_bin_add(GST_BIN(pipeline), receiver);
    start(receiver);
    return true;
}

QList<GstElement*> GstPeerBridge::close()
{
    std::lock_guard lock(mutex);
    m_closing = true;
    return std::exchange(m_receivers, {});
}

void GstPeerBridge::connectSignal(void* instance, const char* signal, void (*handler)(),
                                  const std::shared_ptr<GstPeerBridge>& bridge)
{
    const gulong id = g_signal_connect_data(instance, signal, handler, new GstBridgeRef(bridge), gstFreeBridgeRef, GConnectFlags(0));
    auto* handlers = static_cast<GstBridgeHandlers*>(g_object_get_qdata(G_OBJECT(instance), gstBridgeHandlersQuark()));
    if (!handlers) {
        handlers = new GstBridgeHandlers;
        g_object_set_qdata_full(G_OBJECT(instance), gstBridgeHandlersQuark(), handlers,
                                [](gpointer data) { delete static_cast<GstBridgeHandlers*>(data); });
    }
    handlers->append(id);
}

void GstPeerBridge::disconnectSignals(GstElement* instance)
{
    auto* handlers = static_cast<GstBridgeHandlers*>(g_object_steal_qdata(G_OBJECT(instance), gstBridgeHandlersQuark()));
    if (!handlers)
        return;
    for (const gulong id : std::as_const(*handlers))
        g_signal_handler_disconnect(instance, id);
    delete handlers;
}

void GstPeerBridge::followConnection(GstElement* webrtc, const std::shared_ptr<GstPeerBridge>& bridge)
{
    connectSignal(webrtc, "on-ice-candidate", G_CALLBACK(gstOnIceCandidate), bridge);
    connectSignal(webrtc, "notify::connection-state", G_CALLBACK(gstOnConnectionState), bridge);
}
