#pragma once

#include "platform/webrtc/rtc_media_stream.h"

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

/// One captured track feeding one peer connection: a request pad of the capture's tee, a
/// leaky queue, and a sink pad of the connection's webrtcbin.
struct GstTrackFeeder {
    /// How long a link waits for a moment when nothing passes the tee.
    static constexpr int kTeeWaitLimitMs = 3000;

    GstElement* tee = nullptr;
    GstPad* teePad = nullptr;
    GstElement* queue = nullptr; // with a reference of its own until the release

    /// Links `tee` to `webrtc` through a new queue in `pipeline`; throws, leaving nothing
    /// behind, when it cannot. Waits (at most kTeeWaitLimitMs) for a moment when nothing
    /// passes the tee: never on the UI thread.
    static GstTrackFeeder link(GstElement* pipeline, GstElement* tee, GstElement* webrtc, RtcMediaTrack::Kind kind);
    /// Stops feeding: unlinks the queue from the tee and gives the tee's pad back, so the
    /// tee goes on feeding the other connections as before.
    void detach() const;
    /// Gives the queue up to the pipeline (GstTakeDown::giveUp), when the connection's
    /// webrtcbin, which its stop would wait for, did not stop.
    void giveUp() const;
    /// Takes the queue down (GstTakeDown), once the connection's webrtcbin has stopped:
    /// until it is negotiated webrtcbin holds its input, and a queue whose push it holds
    /// would wait for it to stop. Joins GStreamer's threads: never on the UI thread.
    void remove(GstElement* pipeline) const;
};
