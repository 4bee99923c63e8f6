/*
 * Starts GStreamer and finds out which element factories the system lacks. The wanted names are a
 * fixed list plus those read from the configured sink descriptions, and each is looked up in
 * GStreamer's registry. ensureStarted runs this on a worker and keeps the first outcome in one
 * state shared by the process, which later calls answer from without checking again. The other
 * methods keep nothing and may block.
 */
#include "plugins/webrtc/gst_runtime.h"

#include "core/async/run_on_worker.h"
#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "platform/webrtc/unavailable_web_rtc_stack.h"
#include "plugins/webrtc/gst_includes.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>

#include <mutex>

namespace {

/// The factories a call needs beside the configured sources and sinks.
const char* const kGstNeededElements[] = {
    "webrtcbin",   "nicesrc",    "nicesink",    "dtlssrtpenc", "dtlssrtpdec", "rtpbin",        "opusenc",
    "opusdec",     "rtpopuspay", "rtpopusdepay", "vp8enc",      "vp8dec",      "rtpvp8pay",     "rtpvp8depay",
    "audioconvert", "audioresample", "volume",  "videoconvert", "videoscale",  "videorate",     "valve",
    "queue",       "tee",        "decodebin",   "fakesink",
};

// started means that a check has finished, well or badly; ok and failure mean something only after
// that. The mutex guards all three.
struct GstStartState {
    std::mutex mutex;
    bool started = false;
    bool ok = false;
    QString failure;
};

GstStartState& gstStartState()
{
    static GstStartState state;
    return state;
}

QStringList gstMissingFactories(const QStringList& wanted)
{
    QStringList missing;
    for (const QString& name : std::as_const(wanted)) {
        GstElementFactory* factory = gst_element_factory_find(name.toUtf8().constData());
        if (!factory) {
            // A name wanted twice, such as queue in the fixed list and again in a sink
            // description, is reported once.
            if (!missing.contains(name))
                missing.append(name);
        } else {
            // The lookup returns a reference, which is not needed beyond knowing that the factory
            // exists.
            gst_object_unref(factory);
        }
    }
    return missing;
}

/// Starts GStreamer (on a worker thread: the registry scan may take a while).
bool gstInitialise()
{
    GError* error = nullptr;
    // Repeated calls are harmless: once GStreamer is initialised this just succeeds. A failure may
    // come without an error object, hence the fallback text.
    if (!gst_init_check(nullptr, nullptr, &error)) {
        appLog().w(QStringLiteral("[call] GStreamer não iniciou: %1").arg(QString::fromUtf8(error ? error->message : "?")));
        if (error)
            g_error_free(error);
        return false;
    }
#ifndef KOVA_DEVELOPMENT_BUILD
    // A shipped build prints nothing of GStreamer's debug output, which may carry the
    // TURN credentials of a call.
    gst_debug_set_active(FALSE);
    gst_debug_set_default_threshold(GST_LEVEL_NONE);
    gst_debug_remove_log_function(gst_debug_log_default);
#endif
    return true;
}

} // namespace

QStringList GstRuntime::factoriesOf(const QString& description)
{
    QStringList factories;
    for (const QString& part : description.split(QLatin1Char('!'), Qt::SkipEmptyParts)) {
        const QString first = part.trimmed().section(QLatin1Char(' '), 0, 0);
        // A slash marks caps and an equals sign a bare property. From "queue !
        // video/x-raw,format=I420 ! fakesink sync=false" the first words are queue,
        // video/x-raw,format=I420 and fakesink, and the middle one is dropped.
        if (!first.isEmpty() && !first.contains(QLatin1Char('/')) && !first.contains(QLatin1Char('=')))
            factories.append(first);
    }
    return factories;
}

QStringList GstRuntime::missingFactories(const QStringList& factories)
{
    // A failed start is reported as if it were a missing element, so callers handle both in the
    // same way.
    if (!gstInitialise())
        return {QStringLiteral("gstreamer")};
    return gstMissingFactories(factories);
}

QStringList GstRuntime::missingElements(const WebRtcStackOptions& options)
{
    QStringList wanted;
    for (const char* name : kGstNeededElements)
        wanted.append(QString::fromLatin1(name));
    // The described microphone and camera stay out: the answer holds for the whole process,
    // and a description that does not build fails its own capture only (GstDevices).
    wanted += factoriesOf(options.audioSink) + factoriesOf(options.videoSink);
    return missingFactories(wanted);
}

QCoro::Task<> GstRuntime::ensureStarted(WebRtcStackOptions options)
{
    GstStartState& state = gstStartState();
    {
        // The lock ends with this block, before the wait below: held across it, it would block any
        // other caller, possibly on the very thread that has to resume this one.
        std::lock_guard lock(state.mutex);
        if (state.started) {
            if (!state.ok)
                throw AppException(state.failure);
            co_return;
        }
    }
    auto checking = runOnWorker(QThreadPool::globalInstance(), [options] { return missingElements(options); });
    const QStringList missing = co_await checking;
    std::lock_guard lock(state.mutex);
    // Several first callers may have checked at the same time. The first to return records its
    // outcome, and the others drop theirs and follow the recorded one.
    if (!state.started) {
        state.started = true;
        state.ok = missing.isEmpty();
        state.failure = UnavailableWebRtcStack::text(missing);
        if (!state.ok)
            appLog().w(QStringLiteral("[call] chamadas indisponíveis; faltam: %1").arg(missing.join(QStringLiteral(", "))));
    }
    if (!state.ok)
        throw AppException(state.failure);
}
