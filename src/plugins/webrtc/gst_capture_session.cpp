#include "plugins/webrtc/gst_capture_session.h"

#include "core/logger/app_logger.h"
#include "plugins/webrtc/gst_includes.h"
#include "plugins/webrtc/gst_video_frames.h"
#include "plugins/webrtc/video_frame_fanout.h"

#include <QThreadPool>

#include <stdexcept>
#include <utility>

namespace {

GstBusSyncReply gstOnBusMessage(GstBus*, GstMessage* message, gpointer)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            gst_message_parse_error(message, &error, &debug);
        else
            gst_message_parse_warning(message, &error, &debug);
        appLog().d(QStringLiteral("[call] GStreamer %1: %2")
                       .arg(QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
                            QString::fromUtf8(error ? error->message : "?")));
        if (error)
            g_error_free(error);
        g_free(debug);
    }
    // a message the handler drops is the handler's to release, with the hold it has on its
    // source: kept, it would keep the whole pipeline alive after the call
    gst_message_unref(message);
    return GST_BUS_DROP;
}

} // namespace

QString GstCaptureSession::captureDescription(const WebRtcStackOptions& options, bool video)
{
    QString description = options.audioSource
                          + QStringLiteral(" ! queue ! audioconvert ! audioresample ! volume name=kova_volume ! opusenc ! "
                                           "rtpopuspay pt=96 ! %1 ! tee name=kova_atee allow-not-linked=true")
                                .arg(QLatin1String(kAudioRtpCaps));
    if (video)
        description += QStringLiteral(" ") + options.videoSource
                       + QStringLiteral(" ! queue ! videoconvert ! videoscale ! videorate ! "
                                        "video/x-raw,format=I420,width=320,height=240,framerate=15/1 ! tee name=kova_vself ! "
                                        "queue leaky=downstream max-size-buffers=2 ! fakesink name=kova_self sync=false "
                                        "signal-handoffs=true kova_vself. ! queue ! valve name=kova_valve drop=false ! "
                                        "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 ! rtpvp8pay pt=97 ! %1 ! "
                                        "tee name=kova_vtee allow-not-linked=true")
                             .arg(QLatin1String(kVideoRtpCaps));
    return description;
}

GstElement* GstCaptureSession::launch(const QString& description)
{
    GstElement* pipeline = nullptr;
    if (description.isEmpty()) {
        pipeline = gst_pipeline_new(nullptr);
    } else {
        GError* error = nullptr;
        pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
        if (error) {
            const QString text = QString::fromUtf8(error->message);
            g_error_free(error);
            if (pipeline)
                gst_object_unref(pipeline);
            throw std::runtime_error(text.toStdString());
        }
    }
    if (!pipeline)
        throw std::runtime_error("pipeline");
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, gstOnBusMessage, nullptr, nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        throw std::runtime_error("the capture could not start");
    }
    return pipeline;
}

std::shared_ptr<GstCaptureSession> GstCaptureSession::adopt(GstElement* pipeline, bool video)
{
    auto session = std::make_shared<GstCaptureSession>();
    session->pipeline = pipeline;
    session->audioTee = gst_bin_get_by_name(GST_BIN(pipeline), "kova_atee");
    session->videoTee = gst_bin_get_by_name(GST_BIN(pipeline), "kova_vtee");
    session->volume = gst_bin_get_by_name(GST_BIN(pipeline), "kova_volume");
    session->valve = gst_bin_get_by_name(GST_BIN(pipeline), "kova_valve");
    if (video)
        GstVideoFrames::connect(pipeline, "kova_self", session->selfFrames);
    return session;
}

GstCaptureSession::GstCaptureSession()
    : selfFrames(std::make_shared<VideoFrameFanout>())
{
}

GstCaptureSession::~GstCaptureSession()
{
    GstElement* owned[] = {audioTee, videoTee, volume, valve};
    for (GstElement* element : owned)
        if (element)
            gst_object_unref(element);
    if (GstElement* p = std::exchange(pipeline, nullptr)) {
        // Stopping joins GStreamer's threads: never on the caller's thread.
        QThreadPool::globalInstance()->start([p] {
            gst_element_set_state(p, GST_STATE_NULL);
            gst_object_unref(p);
        });
    }
}
