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

/// A request for a new pad of a tee, answered from a probe on the tee's input.
struct GstTeePadRequest {
    GstElement* tee = nullptr;
    std::mutex lock;
    std::condition_variable answered;
    GstPad* pad = nullptr;
    bool done = false;
};

GstPadProbeReturn gstRequestTeePadWhileIdle(GstPad*, GstPadProbeInfo*, gpointer data)
{
    const auto& request = *static_cast<std::shared_ptr<GstTeePadRequest>*>(data);
    GstPad* pad = gst_element_request_pad_simple(request->tee, "src_%u");
    {
        const std::scoped_lock lock(request->lock);
        request->pad = pad;
        request->done = true;
    }
    request->answered.notify_all();
    return GST_PAD_PROBE_REMOVE;
}

/// A new pad of the running `tee`, made while nothing passes its input. The tee gives a new
/// pad the events its input holds, and its input holds an event only once it has passed it
/// on: a pad made while the stream's segment event went through would never get it, and
/// the buffers after it would go out without a segment (GStreamer's criticals, a broken
/// stream). Null when the tee does not answer within a few seconds.
GstPad* gstRequestTeePad(GstElement* tee)
{
    auto request = std::make_shared<GstTeePadRequest>();
    request->tee = tee;
    GstPad* input = gst_element_get_static_pad(tee, "sink");
    gst_pad_add_probe(input, GST_PAD_PROBE_TYPE_IDLE, gstRequestTeePadWhileIdle,
                      new std::shared_ptr<GstTeePadRequest>(request),
                      [](gpointer data) { delete static_cast<std::shared_ptr<GstTeePadRequest>*>(data); });
    gst_object_unref(input);
    std::unique_lock lock(request->lock);
    if (!request->answered.wait_for(lock, std::chrono::seconds(3), [&request] { return request->done; }))
        return nullptr;
    return request->pad;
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
    GstPad* queueSink = gst_element_get_static_pad(queue, "sink");
    GstPad* queueSrc = gst_element_get_static_pad(queue, "src");
    // The codec is fixed when the pad is made, so an answer made before the first
    // buffer arrives still sends this track.
    GstCaps* caps = gst_caps_from_string(kind == RtcMediaTrack::Kind::Audio ? GstCaptureSession::kAudioRtpCaps
                                                                            : GstCaptureSession::kVideoRtpCaps);
    GstPadTemplate* sinkTemplate = gst_element_get_pad_template(webrtc, "sink_%u");
    GstPad* webrtcSink = sinkTemplate ? gst_element_request_pad(webrtc, sinkTemplate, nullptr, caps) : nullptr;
    gst_caps_unref(caps);
    const bool linked = teePad && webrtcSink && gst_pad_link(queueSrc, webrtcSink) == GST_PAD_LINK_OK
                        && gst_pad_link(teePad, queueSink) == GST_PAD_LINK_OK;
    gst_object_unref(queueSink);
    gst_object_unref(queueSrc);
    if (webrtcSink)
        gst_object_unref(webrtcSink);
    if (!linked) {
        if (teePad) {
            gst_element_release_request_pad(tee, teePad);
            gst_object_unref(teePad);
        }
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

void GstTrackFeeder::remove(GstElement* pipeline) const
{
    GstTakeDown::remove(pipeline, queue);
}
