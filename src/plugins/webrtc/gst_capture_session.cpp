#include "plugins/webrtc/gst_capture_session.h"

#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "plugins/webrtc/gst_devices.h"
#include "plugins/webrtc/gst_includes.h"
#include "plugins/webrtc/gst_take_down.h"
#include "plugins/webrtc/gst_video_frames.h"
#include "plugins/webrtc/video_frame_fanout.h"

#include <QThreadPool>

#include <atomic>
#include <utility>

namespace {

std::atomic<int> g_liveCallPipelines{0};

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

/// What follows the microphone: encoded to Opus for the audio tee.
QString gstAudioChain()
{
    return QStringLiteral("queue name=kova_mic_in ! audioconvert ! audioresample ! volume name=kova_volume ! opusenc ! "
                          "rtpopuspay pt=96 ! %1 ! tee name=kova_atee allow-not-linked=true")
        .arg(QLatin1String(GstCaptureSession::kAudioRtpCaps));
}

/// What follows the camera: the self view's frames, and VP8 for the video tee.
QString gstVideoChain()
{
    return QStringLiteral("queue name=kova_cam_in ! videoconvert ! videoscale ! videorate ! "
                          "video/x-raw,format=I420,width=320,height=240,framerate=15/1 ! tee name=kova_vself ! "
                          "queue leaky=downstream max-size-buffers=2 ! fakesink name=kova_self sync=false "
                          "signal-handoffs=true kova_vself. ! queue ! valve name=kova_valve drop=false ! "
                          "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 ! rtpvp8pay pt=97 ! %1 ! "
                          "tee name=kova_vtee allow-not-linked=true")
        .arg(QLatin1String(GstCaptureSession::kVideoRtpCaps));
}

/// Lets go of a source that never joined a pipeline.
void gstDiscardSource(GstElement* source)
{
    if (source)
        gst_object_unref(gst_object_ref_sink(source));
}

/// Counts the pipeline until GStreamer frees it, and hands its bus to gstOnBusMessage.
void gstFollowCapture(GstElement* pipeline)
{
    ++g_liveCallPipelines;
    g_object_weak_ref(G_OBJECT(pipeline), [](gpointer, GObject*) { --g_liveCallPipelines; }, nullptr);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, gstOnBusMessage, nullptr, nullptr);
    gst_object_unref(bus);
}

/// Sets the pipeline playing; throws (the pipeline released) when it cannot start.
void gstPlayCapture(GstElement* pipeline)
{
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        throw AppException(GstDevices::unusableText(), QStringLiteral("the capture could not start"));
    }
}

} // namespace

GstElement* GstCaptureSession::launch(const WebRtcStackOptions& options, bool video)
{
    // The camera first: a video call without one fails for it, whatever the microphone.
    GstElement* camera = video ? GstDevices::camera(options.videoSource) : nullptr;
    GstElement* microphone = nullptr;
    GstElement* pipeline = nullptr;
    try {
        microphone = GstDevices::microphone(options.audioSource);
        GError* error = nullptr;
        const QString chain = gstAudioChain() + (video ? QStringLiteral(" ") + gstVideoChain() : QString());
        pipeline = gst_parse_launch(chain.toUtf8().constData(), &error);
        if (error || !pipeline) {
            const QString text = QString::fromUtf8(error ? error->message : "no pipeline");
            if (error)
                g_error_free(error);
            if (pipeline)
                gst_object_unref(pipeline);
            throw AppException(GstDevices::unusableText(), text);
        }
    } catch (...) {
        gstDiscardSource(camera);
        gstDiscardSource(microphone);
        throw;
    }
    gstFollowCapture(pipeline);
    bool linked = GstDevices::linkInto(pipeline, microphone, "kova_mic_in");
    if (camera)
        linked = GstDevices::linkInto(pipeline, camera, "kova_cam_in") && linked;
    if (!linked) {
        gst_object_unref(pipeline);
        throw AppException(GstDevices::unusableText(), QStringLiteral("the microphone or the camera cannot be linked"));
    }
    gstPlayCapture(pipeline);
    return pipeline;
}

GstElement* GstCaptureSession::launchEmpty()
{
    GstElement* pipeline = gst_pipeline_new(nullptr);
    gstFollowCapture(pipeline);
    gstPlayCapture(pipeline);
    return pipeline;
}

int GstCaptureSession::livePipelines()
{
    return g_liveCallPipelines.load();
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
        GstTakeDown::threads()->start([p] { GstTakeDown::stopPipeline(p); });
    }
}
