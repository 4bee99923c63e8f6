/*
 * Turns the raw video buffers that reach a named fakesink into Qt pictures. Once connect has tied
 * the sink's handoff signal to a fanout, each handoff runs deliver on the streaming thread, which
 * asks the fanout whether it has sinks, copies the picture with frameOf and passes it on. imageOf
 * is a separate way out that converts through GStreamer to one RGBX image. Both read size and
 * format from the pad's current caps, and return an empty result when the caps or a mapping fail.
 */
#include "plugins/webrtc/gst_video_frames.h"

#include "plugins/webrtc/gst_includes.h"
#include "plugins/webrtc/video_frame_fanout.h"

#include <algorithm>
#include <cstring>

namespace {

using GstFanoutRef = std::shared_ptr<VideoFrameFanout>;

void gstFreeFanoutRef(gpointer data, GClosure*)
{
    // Frees the handler's own shared_ptr, not the fanout itself. GLib runs this when the handler
    // is disconnected or the sink goes, so the fanout lives at least as long as the connection.
    delete static_cast<GstFanoutRef*>(data);
}

/// A frame reached a drawing sink (on GStreamer's streaming thread): converted only while
/// some view shows the stream.
void gstOnFrameHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data)
{
    GstVideoFrames::deliver(buffer, pad, **static_cast<GstFanoutRef*>(data));
}

/// The raw video the pad carries now; false when it carries none.
bool gstPadVideoInfo(GstPad* pad, GstVideoInfo* info)
{
    // Null until the pad has negotiated its caps; otherwise a reference that must be dropped here.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return false;
    const bool known = gst_video_info_from_caps(info, caps);
    gst_caps_unref(caps);
    return known;
}

} // namespace

QVideoFrame GstVideoFrames::frameOf(GstBuffer* buffer, GstPad* pad)
{
    GstVideoInfo info;
    if (!gstPadVideoInfo(pad, &info) || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return {};
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ))
        return {};
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    QVideoFrame frame(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_YUV420P));
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < 3; ++plane) {
            // The two chroma planes have half the luma's size, rounded up so an odd edge keeps its
            // samples: a 5x3 picture has chroma planes of 3x2.
            const int rows = plane == 0 ? height : (height + 1) / 2;
            const int bytes = plane == 0 ? width : (width + 1) / 2;
            const auto* from = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&source, plane));
            const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, plane);
            uchar* to = frame.bits(plane);
            const int toStride = frame.bytesPerLine(plane);
            // Copied row by row, as the two sides may pad their rows differently. The smallest of
            // the row's bytes and both strides keeps each copy within its row.
            for (int row = 0; row < rows; ++row)
                memcpy(to + row * toStride, from + row * fromStride, size_t(std::min(bytes, std::min(fromStride, toStride))));
        }
        frame.unmap();
    } else {
        frame = {};
    }
    // Reached whether or not the Qt frame could be mapped, so the buffer's mapping is released on
    // both paths.
    gst_video_frame_unmap(&source);
    return frame;
}

QImage GstVideoFrames::imageOf(GstBuffer* buffer, GstPad* pad)
{
    GstVideoInfo in;
    if (!gstPadVideoInfo(pad, &in))
        return {};
    const int width = GST_VIDEO_INFO_WIDTH(&in);
    const int height = GST_VIDEO_INFO_HEIGHT(&in);
    QImage image(width, height, QImage::Format_RGBX8888);
    if (image.isNull())
        return {};
    GstVideoInfo out;
    gst_video_info_set_format(&out, GST_VIDEO_FORMAT_RGBx, guint(width), guint(height));
    // The converter changes no frame rates and refuses two infos whose rates differ, so the output
    // takes the input's.
    GST_VIDEO_INFO_FPS_N(&out) = GST_VIDEO_INFO_FPS_N(&in);
    GST_VIDEO_INFO_FPS_D(&out) = GST_VIDEO_INFO_FPS_D(&in);
    // Written straight into the image's rows.
    GST_VIDEO_INFO_PLANE_STRIDE(&out, 0) = int(image.bytesPerLine());
    // Size and stride must describe the image's memory, not GStreamer's own layout. At four bytes
    // a pixel, a 3x2 image has a stride of 12 and a size of 24.
    GST_VIDEO_INFO_SIZE(&out) = gsize(image.sizeInBytes());
    // Wraps the image's pixels without owning them: there is no free function, so `image` must
    // outlive `target`, which is dropped before the return.
    GstBuffer* target = gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.bits(), gsize(image.sizeInBytes()), 0,
                                                    gsize(image.sizeInBytes()), nullptr, nullptr);
    GstVideoFrame source;
    GstVideoFrame destination;
    bool converted = false;
    if (gst_video_frame_map(&source, &in, buffer, GST_MAP_READ)) {
        if (gst_video_frame_map(&destination, &out, target, GST_MAP_WRITE)) {
            GstVideoConverter* converter = gst_video_converter_new(&in, &out, nullptr);
            if (converter) {
                gst_video_converter_frame(converter, &source, &destination);
                gst_video_converter_free(converter);
                // Set only after both mappings and the converter succeeded; otherwise the image's
                // pixels were never written and a null image is returned.
                converted = true;
            }
            gst_video_frame_unmap(&destination);
        }
        gst_video_frame_unmap(&source);
    }
    gst_buffer_unref(target);
    return converted ? image : QImage();
}

void GstVideoFrames::deliver(GstBuffer* buffer, GstPad* pad, VideoFrameFanout& fanout)
{
    if (!fanout.hasSinks())
        return;
    const QVideoFrame frame = frameOf(buffer, pad);
    if (frame.isValid())
        fanout.deliver(frame);
}

void GstVideoFrames::connect(GstElement* bin, const char* name, const std::shared_ptr<VideoFrameFanout>& fanout)
{
    GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), name);
    if (!sink)
        return;
    // The handler gets a shared_ptr of its own on the heap, freed by gstFreeFanoutRef. Each call
    // adds another handler, so connecting the same sink twice would deliver each frame twice.
    g_signal_connect_data(sink, "handoff", G_CALLBACK(gstOnFrameHandoff), new GstFanoutRef(fanout), gstFreeFanoutRef,
                          GConnectFlags(0));
    gst_object_unref(sink);
}
