#include "plugins/webrtc/gst_track_feeder.h"

#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_includes.h"
#include "plugins/webrtc/gst_take_down.h"

#include <stdexcept>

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
    GstPad* teePad = gst_element_request_pad_simple(tee, "src_%u");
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
