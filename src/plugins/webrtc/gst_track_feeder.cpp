#include "plugins/webrtc/gst_track_feeder.h"

#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_includes.h"
#include "plugins/webrtc/gst_take_down.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

/// A request for a new pad of a tee, answered from an idle probe on the pad that feeds it.
/// Either the probe makes the pad or the one who asked gives up; never both.
struct GstTeePadRequest {
    GstElement* tee = nullptr;
    std::mutex lock;
    std::condition_variable answered;
    GstPad* pad = nullptr;
    bool done = false;
    bool abandoned = false;
};

GstPadProbeReturn gstRequestTeePadWhileIdle(GstPad*, GstPadProbeInfo*, gpointer data)
{
    const auto& request = *static_cast<std::shared_ptr<GstTeePadRequest>*>(data);
    {
        const std::scoped_lock lock(request->lock);
        if (request->abandoned)
            return GST_PAD_PROBE_REMOVE;
        request->pad = gst_element_request_pad_simple(request->tee, "src_%u");
        request->done = true;
    }
    request->answered.notify_all();
    return GST_PAD_PROBE_REMOVE;
}

/// A new pad of the running `tee`, made while nothing passes it. The tee gives a new pad the
/// events its input holds, and its input holds an event only once the tee has passed it on:
/// a pad made while the stream's segment event goes through would never get it, and the
/// buffers after it would go out without a segment (GStreamer's criticals, a broken stream).
/// Only the pad that pushes into the tee knows when a push is under way (the tee's own input
/// always looks idle), so the pad is made from an idle probe there: at once when nothing is
/// pushed, else on the streaming thread as soon as the push under way has returned. Null
/// when no such moment comes in time; no pad is made after that.
GstPad* gstRequestTeePad(GstElement* tee)
{
    GstPad* input = gst_element_get_static_pad(tee, "sink");
    GstPad* feeding = gst_pad_get_peer(input);
    gst_object_unref(input);
    if (!feeding) // nothing can pass a tee that nothing feeds
        return gst_element_request_pad_simple(tee, "src_%u");
    auto request = std::make_shared<GstTeePadRequest>();
    request->tee = tee;
    const gulong probe = gst_pad_add_probe(feeding, GST_PAD_PROBE_TYPE_IDLE, gstRequestTeePadWhileIdle,
                                           new std::shared_ptr<GstTeePadRequest>(request),
                                           [](gpointer data) { delete static_cast<std::shared_ptr<GstTeePadRequest>*>(data); });
    GstPad* pad = nullptr;
    {
        std::unique_lock lock(request->lock);
        const auto limit = std::chrono::milliseconds(GstTrackFeeder::kTeeWaitLimitMs);
        if (request->answered.wait_for(lock, limit, [&request] { return request->done; })) {
            pad = request->pad;
        } else {
            // The probe has not answered, so it is still there: taken away under the lock,
            // it can make no pad late.
            request->abandoned = true;
            gst_pad_remove_probe(feeding, probe);
        }
    }
    gst_object_unref(feeding);
    return pad;
}

} // namespace

GstTrackFeeder GstTrackFeeder::link(GstElement* pipeline, GstElement* tee, GstElement* webrtc, RtcMediaTrack::Kind kind)
{
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    if (!queue)
        throw std::runtime_error("queue");
    // Until this connection is negotiated its input is held: the queue then drops its
    // oldest buffers rather than fill and stall the tee, which would starve the other
    // peers' branches (and keep a branch added meanwhile from ever getting its caps).
    g_object_set(queue, "leaky", 2 /* downstream */, nullptr);
    gst_object_ref_sink(queue);
    gst_bin_add(GST_BIN(pipeline), queue);
    // The branch runs before the tee feeds it. A buffer the tee pushes into a pad not yet
    // active comes back "flushing", and the capture's live source then stops for good:
    // every peer of the call would stop hearing (and seeing) this user.
    gst_element_sync_state_with_parent(queue);
    GstPad* teePad = gstRequestTeePad(tee);
    if (!teePad) {
        GstTakeDown::remove(pipeline, queue);
        throw std::runtime_error("the capture's tee made no pad for the track in time");
    }
    GstPad* queueSink = gst_element_get_static_pad(queue, "sink");
    GstPad* queueSrc = gst_element_get_static_pad(queue, "src");
    // The codec is fixed when the pad is made, so an answer made before the first
    // buffer arrives still sends this track.
    GstCaps* caps = gst_caps_from_string(kind == RtcMediaTrack::Kind::Audio ? GstCaptureSession::kAudioRtpCaps
                                                                            : GstCaptureSession::kVideoRtpCaps);
    GstPadTemplate* sinkTemplate = gst_element_get_pad_template(webrtc, "sink_%u");
    GstPad* webrtcSink = sinkTemplate ? gst_element_request_pad(webrtc, sinkTemplate, nullptr, caps) : nullptr;
    gst_caps_unref(caps);
    const bool linked = webrtcSink && gst_pad_link(queueSrc, webrtcSink) == GST_PAD_LINK_OK
                        && gst_pad_link(teePad, queueSink) == GST_PAD_LINK_OK;
    gst_object_unref(queueSink);
    gst_object_unref(queueSrc);
    if (webrtcSink) {
        if (!linked)
            gst_element_release_request_pad(webrtc, webrtcSink);
        gst_object_unref(webrtcSink);
    }
    if (!linked) {
        gst_element_release_request_pad(tee, teePad);
        gst_object_unref(teePad);
        GstTakeDown::remove(pipeline, queue);
        throw std::runtime_error("the track could not be linked");
    }
    return GstTrackFeeder{tee, teePad, queue};
}

void GstTrackFeeder::detach() const
{
    GstPad* queueSink = gst_element_get_static_pad(queue, "sink");
    gst_pad_unlink(teePad, queueSink);
    gst_object_unref(queueSink);
    gst_element_release_request_pad(tee, teePad);
    gst_object_unref(teePad);
}

void GstTrackFeeder::giveUp() const
{
    GstTakeDown::giveUp(queue);
}

void GstTrackFeeder::remove(GstElement* pipeline) const
{
    GstTakeDown::remove(pipeline, queue);
}
