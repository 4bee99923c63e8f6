#pragma once

#include "platform/webrtc/rtc_media_stream.h"

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

/// One captured track feeding one peer connection: a request pad of the capture's tee, a
/// leaky queue, and a sink pad of the connection's webrtcbin.
struct GstTrackFeeder {
    GstElement* tee = nullptr;
    GstPad* teePad = nullptr;
    GstElement* queue = nullptr;

    /// Links `tee` to `webrtc` through a new queue in `pipeline`; throws, leaving nothing
    /// behind, when it cannot.
    static GstTrackFeeder link(GstElement* pipeline, GstElement* tee, GstElement* webrtc, RtcMediaTrack::Kind kind);
    /// Unlinks the queue from the tee, gives the tee's pad back and removes the queue.
    /// Joins GStreamer's threads: never on the UI thread.
    void release(GstElement* pipeline) const;
};
