/*
 * Writes short media files by describing a GStreamer pipeline as text and running it until it
 * ends. The audio functions differ only in sample rate and encoder and share `encodeTone`; the
 * video one builds its own description. All of them go through `runEncodingPipeline`, whose error
 * text becomes the `skipReason`, so a missing encoder is reported and not thrown. The path is
 * filled in even on failure, so callers have to ask `ok()` first.
 */
#include "support/harness/encoded_audio_files.h"

#include <QDir>
#include <QFileInfo>

#include <gst/gst.h>

namespace {

// Runs `description` to its end; an empty answer means success.
QString runEncodingPipeline(const QString& description)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // The parser can report an error and still return a partly built pipeline, so the error alone
    // decides and the pipeline is released as well.
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        const QString text = QString::fromUtf8(error->message);
        g_clear_error(&error);
        if (pipeline)
            gst_object_unref(pipeline);
        return text;
    }
    if (!pipeline)
        return QStringLiteral("the pipeline could not be built");
    QString failure;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        failure = QStringLiteral("the pipeline did not start");
    } else {
        GstBus* bus = gst_element_get_bus(pipeline);
        // Starting is asynchronous, so the end is awaited on the bus, for at most 60 seconds; no
        // message means the time ran out. Without the end-of-stream message the muxer may not have
        // completed the file.
        GstMessage* message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                         GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (!message) {
            failure = QStringLiteral("the encoder did not finish");
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* busError = nullptr;
            gst_message_parse_error(message, &busError, nullptr);
            failure = busError ? QString::fromUtf8(busError->message) : QStringLiteral("encoding failed");
            g_clear_error(&busError);
        }
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
    }
    // GStreamer requires the NULL state before the last reference goes. It also makes the sink
    // close the file, whose size the callers check next.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return failure;
}

EncodedAudio encodeTone(const QString& folder, const QString& name, int milliseconds, int rate, const QString& tail)
{
    EncodedAudio result;
    result.path = QDir(folder).filePath(name);
    // One buffer is a tenth of a second, rate / 10 samples: 4410 at 44100 Hz. 250 ms is thus cut
    // to 2 buffers, or 200 ms, and anything shorter than 100 ms still gives one buffer.
    const int buffers = std::max(1, milliseconds / 100);
    // The last two values go in with one call, so a "%1" inside the path is not taken for a
    // placeholder. The quotes keep a path with spaces in one piece.
    const QString description =
        QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=%2 wave=sine freq=440 "
                       "! audio/x-raw,rate=%3,channels=1 ! audioconvert ! audioresample ! %4 ! filesink location=\"%5\"")
            .arg(buffers)
            .arg(rate / 10)
            .arg(rate)
            .arg(tail, result.path);
    const QString failure = runEncodingPipeline(description);
    if (!failure.isEmpty())
        result.skipReason = QStringLiteral("cannot encode %1 here: %2").arg(name, failure);
    else if (QFileInfo(result.path).size() <= 0)
        result.skipReason = QStringLiteral("the encoder wrote nothing for %1").arg(name);
    return result;
}

} // namespace

namespace EncodedAudioFiles {

EncodedAudio m4a(const QString& folder, const QString& name, int milliseconds)
{
    return encodeTone(folder, name, milliseconds, 44100, QStringLiteral("avenc_aac ! mp4mux"));
}

EncodedAudio webm(const QString& folder, const QString& name, int milliseconds)
{
    // Opus has no 44.1 kHz mode, hence the different rate.
    return encodeTone(folder, name, milliseconds, 48000, QStringLiteral("opusenc ! webmmux"));
}

} // namespace EncodedAudioFiles

namespace EncodedVideoFiles {

EncodedAudio webm(const QString& folder, const QString& name, int milliseconds)
{
    EncodedAudio result;
    result.path = QDir(folder).filePath(name);
    // At 10 frames a second each frame lasts 100 ms, so 1500 ms gives 15 frames. The deadline of 1
    // asks the encoder for speed over quality.
    const QString description =
        QStringLiteral("videotestsrc num-buffers=%1 pattern=ball ! video/x-raw,width=160,height=120,framerate=10/1 "
                       "! videoconvert ! vp8enc deadline=1 ! webmmux ! filesink location=\"%2\"")
            .arg(std::max(1, milliseconds / 100))
            .arg(result.path);
    const QString failure = runEncodingPipeline(description);
    if (!failure.isEmpty())
        result.skipReason = QStringLiteral("cannot encode %1 here: %2").arg(name, failure);
    else if (QFileInfo(result.path).size() <= 0)
        result.skipReason = QStringLiteral("the encoder wrote nothing for %1").arg(name);
    return result;
}

} // namespace EncodedVideoFiles
