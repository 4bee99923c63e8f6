#pragma once

#include <QImage>
#include <QVideoFrame>

#include <memory>

class VideoFrameFanout;
typedef struct _GstBuffer GstBuffer;
typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

/// Decoded pictures out of GStreamer and into the views: a fakesink's handoffs become
/// frames for a VideoFrameFanout.
class GstVideoFrames {
public:
    /// A decoded I420 buffer as a frame of its own (the planes copied: GStreamer reuses its
    /// buffers as soon as the handoff returns); invalid for any other format.
    static QVideoFrame frameOf(GstBuffer* buffer, GstPad* pad);
    /// A raw buffer of any format GStreamer converts, as an image of its own (RGB, at the
    /// buffer's size); null when it cannot be read.
    static QImage imageOf(GstBuffer* buffer, GstPad* pad);
    /// Hands a buffer that reached a drawing sink to `fanout`, converted only while some
    /// view shows the stream.
    static void deliver(GstBuffer* buffer, GstPad* pad, VideoFrameFanout& fanout);
    /// Feeds the frames of the fakesink named `name` inside `bin` to `fanout` (nothing when
    /// there is no such sink). A frame is converted only while some view shows the stream.
    static void connect(GstElement* bin, const char* name, const std::shared_ptr<VideoFrameFanout>& fanout);
};
