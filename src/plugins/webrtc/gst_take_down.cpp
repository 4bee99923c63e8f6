#include "plugins/webrtc/gst_take_down.h"

#include "core/logger/app_logger.h"
#include "plugins/webrtc/gst_includes.h"

#include <QCoreApplication>
#include <QList>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace {

/// A stop running on GStreamer's threads, and what it tells whoever waits for it.
struct GstStopRequest {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool stopped = false;
    /// A reference to drop once the element has stopped, handed over by a waiter that could
    /// not wait any longer.
    GstElement* releaseOnceStopped = nullptr;
};

/// What the stop's thread holds: the request, and the element until its stop returns.
struct GstStopJob {
    std::shared_ptr<GstStopRequest> request;
    GstElement* element = nullptr;
};

void gstStopOnItsOwnThread(GstElement* element, gpointer data)
{
    const std::shared_ptr<GstStopRequest>& request = static_cast<GstStopJob*>(data)->request;
    bool stopped = false;
    if (gst_element_set_state(element, GST_STATE_NULL) != GST_STATE_CHANGE_FAILURE) {
        GstState state = GST_STATE_VOID_PENDING;
        const GstClockTime limit = GstClockTime(GstTakeDown::kStopLimitMs) * GST_MSECOND;
        stopped = gst_element_get_state(element, &state, nullptr, limit) == GST_STATE_CHANGE_SUCCESS && state == GST_STATE_NULL;
    }
    GstElement* release = nullptr;
    {
        const std::scoped_lock lock(request->lock);
        request->done = true;
        request->stopped = stopped;
        if (stopped)
            release = std::exchange(request->releaseOnceStopped, nullptr);
    }
    request->finished.notify_all();
    if (release)
        gst_object_unref(release);
}

void gstFreeStopJob(gpointer data)
{
    auto* job = static_cast<GstStopJob*>(data);
    gst_object_unref(job->element);
    delete job;
}

QString gstNameOf(GstElement* element)
{
    return QString::fromUtf8(GST_OBJECT_NAME(element));
}

/// Locks `element`'s state and stops it on GStreamer's threads, waiting at most
/// kStopLimitMs; true once it has stopped. With `release`, the caller's reference is dropped
/// once the element has stopped, now or when its stop ends; an element that never stops
/// keeps it, rather than being freed running.
bool gstStop(GstElement* element, bool release)
{
    gst_element_set_locked_state(element, TRUE);
    auto request = std::make_shared<GstStopRequest>();
    gst_element_call_async(element, gstStopOnItsOwnThread,
                           new GstStopJob{request, GST_ELEMENT(gst_object_ref(element))}, gstFreeStopJob);
    std::unique_lock lock(request->lock);
    const bool ended = request->finished.wait_for(lock, std::chrono::milliseconds(GstTakeDown::kStopLimitMs),
                                                  [&request] { return request->done; });
    if (ended && request->stopped) {
        lock.unlock();
        if (release)
            gst_object_unref(element);
        return true;
    }
    if (release && !ended)
        request->releaseOnceStopped = element;
    lock.unlock();
    appLog().d(QStringLiteral("[call] %1 não parou a tempo").arg(gstNameOf(element)));
    return false;
}

/// Marks the elements given up to their pipeline.
GQuark gstGivenUpQuark()
{
    static const GQuark quark = g_quark_from_static_string("kova-given-up");
    return quark;
}

} // namespace

namespace GstTakeDown {

bool stop(GstElement* element)
{
    return gstStop(element, false);
}

void remove(GstElement* pipeline, GstElement* element)
{
    if (stop(element)) {
        gst_bin_remove(GST_BIN(pipeline), element);
        gst_object_unref(element);
    } else {
        giveUp(element);
    }
}

void giveUp(GstElement* element)
{
    gst_element_set_locked_state(element, TRUE);
    g_object_set_qdata(G_OBJECT(element), gstGivenUpQuark(), GINT_TO_POINTER(1));
    gst_object_unref(element);
}

void stopPipeline(GstElement* pipeline)
{
    gst_object_ref(pipeline);
    gstStop(pipeline, true);
    QList<GstElement*> givenUp;
    GST_OBJECT_LOCK(pipeline);
    for (GList* child = GST_BIN_CHILDREN(pipeline); child; child = child->next)
        if (g_object_get_qdata(G_OBJECT(child->data), gstGivenUpQuark()))
            givenUp.append(GST_ELEMENT(gst_object_ref(child->data)));
    GST_OBJECT_UNLOCK(pipeline);
    for (GstElement* element : givenUp)
        gstStop(element, true);
    gst_object_unref(pipeline);
}

QThreadPool* threads()
{
    // Never deleted: a pool's destructor would wait for a stop that hangs.
    static QThreadPool* const pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("GstTakeDown"));
        qAddPostRoutine([] { GstTakeDown::threads()->waitForDone(kStopLimitMs); });
        return created;
    }();
    return pool;
}

} // namespace GstTakeDown
