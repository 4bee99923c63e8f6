/*
 * Turns what webrtcbin receives into played media in two steps, each set off by a new pad. A
 * source pad of webrtcbin gets a decodebin, and each audio or video pad of that decoder gets a
 * sink branch built from the options. Both handlers run on GStreamer's threads with the bridge as
 * their data, and add elements only through it, so a closing connection can refuse them. A branch
 * that was added becomes a track of the remote stream and is then announced on the connection's
 * thread.
 */
#include "plugins/webrtc/gst_receive_branch.h"

#include "core/logger/app_logger.h"
#include "plugins/webrtc/gst_includes.h"
#include "plugins/webrtc/gst_peer_bridge.h"
#include "plugins/webrtc/gst_peer_connection.h"
#include "plugins/webrtc/gst_remote_stream.h"
#include "plugins/webrtc/gst_video_frames.h"

#include <atomic>

namespace {

using GstReceiverBridgeRef = std::shared_ptr<GstPeerBridge>;

QString gstMediaKindOf(GstPad* pad)
{
    // A pad has current caps only once its format is settled; before that the caps it could carry
    // are asked for. The part before the slash is the kind, so video/x-raw gives video. Without
    // usable caps the answer is empty and the caller skips the pad.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    QString kind;
    if (caps && gst_caps_get_size(caps) > 0) {
        const QString name = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
        kind = name.section(QLatin1Char('/'), 0, 0);
    }
    if (caps)
        gst_caps_unref(caps);
    return kind;
}

using GstBufferCounter = std::shared_ptr<std::atomic<qint64>>;

// Runs on the streaming thread for each buffer, so it does no more than count and let the buffer
// pass.
GstPadProbeReturn gstCountBuffer(GstPad*, GstPadProbeInfo*, gpointer data)
{
    (*static_cast<GstBufferCounter*>(data))->fetch_add(1);
    return GST_PAD_PROBE_OK;
}

void gstOnDecodedPad(GstElement*, GstPad* pad, gpointer data)
{
    const GstReceiverBridgeRef& bridge = *static_cast<GstReceiverBridgeRef*>(data);
    const QString kind = gstMediaKindOf(pad);
    if (kind != u"audio" && kind != u"video")
        return;
    const bool audio = kind == u"audio";
    const QString description = audio ? QStringLiteral("queue ! audioconvert ! audioresample ! ") + bridge->options.audioSink
                                      : QStringLiteral("queue ! videoconvert ! video/x-raw,format=I420 ! ") + bridge->options.videoSink;
    GError* error = nullptr;
    // TRUE exposes the unlinked end of the description, the queue's input, as the bin's own pad
    // named sink, which is looked up below.
    GstElement* sink = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (error) {
        appLog().d(QStringLiteral("[call] saída de mídia falhou: %1").arg(QString::fromUtf8(error->message)));
        g_error_free(error);
        // Parsing can report an error and still return a partly built bin.
        if (sink)
            gst_object_unref(sink);
        return;
    }
    const RtcMediaTrack::Kind trackKind = audio ? RtcMediaTrack::Kind::Audio : RtcMediaTrack::Kind::Video;
    const bool added = bridge->addReceiver(sink, [&](GstElement* branch) {
        // Connected before the branch starts, so its first pictures have somewhere to go.
        if (!audio)
            GstVideoFrames::connect(branch, "kova_frames", bridge->remote->frames());
        // Running before it is linked, as every branch added to the playing pipeline: a pad
        // not yet active would answer the decoder "flushing" and stop the peer's stream.
        gst_element_sync_state_with_parent(branch);
        GstPad* sinkPad = gst_element_get_static_pad(branch, "sink");
        // Placed before the link so that the first buffer counts too. The probe owns a share of
        // the counter, deleted together with the probe.
        gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER, gstCountBuffer,
                          new GstBufferCounter(bridge->remote->counter(trackKind)),
                          [](gpointer data) { delete static_cast<GstBufferCounter*>(data); });
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    });
    if (!added)
        return;
    // The track joins the stream before the announcement is queued, so a listener finds it there.
    bridge->remote->addTrack(trackKind);
    bridge->post([](GstPeerConnection& pc) { pc.announceTrack(); });
}

void gstOnIncomingPad(GstElement*, GstPad* pad, gpointer data)
{
    const GstReceiverBridgeRef& bridge = *static_cast<GstReceiverBridgeRef*>(data);
    // webrtcbin also reports the sink pads requested for the tracks being sent; those have nothing
    // to decode.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    if (!decoder)
        return;
    // A decodebin adds its pads once data has shown the format, so the handler must be in place
    // before it is started and linked.
    GstPeerBridge::connectSignal(decoder, "pad-added", G_CALLBACK(gstOnDecodedPad), bridge);
    bridge->addReceiver(decoder, [pad](GstElement* branch) {
        gst_element_sync_state_with_parent(branch);
        GstPad* decoderSink = gst_element_get_static_pad(branch, "sink");
        gst_pad_link(pad, decoderSink);
        gst_object_unref(decoderSink);
    });
}

} // namespace

void GstReceiveBranch::follow(GstElement* webrtc, const std::shared_ptr<GstPeerBridge>& bridge)
{
    GstPeerBridge::connectSignal(webrtc, "pad-added", G_CALLBACK(gstOnIncomingPad), bridge);
}
