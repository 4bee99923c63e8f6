#include "plugins/webrtc/gst_take_down.h"

#include "core/logger/app_logger.h"
#include "plugins/webrtc/gst_includes.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace GstTakeDown {

bool stop(GstElement* element)
{
    gst_element_set_locked_state(element, TRUE);
    if (gst_element_set_state(element, GST_STATE_NULL) != GST_STATE_CHANGE_FAILURE) {
        GstState state = GST_STATE_VOID_PENDING;
        const GstClockTime limit = GstClockTime(kStopLimitMs) * GST_MSECOND;
        if (gst_element_get_state(element, &state, nullptr, limit) == GST_STATE_CHANGE_SUCCESS && state == GST_STATE_NULL)
            return true;
    }
    appLog().d(QStringLiteral("[call] %1 não parou a tempo").arg(QString::fromUtf8(GST_OBJECT_NAME(element))));
    return false;
}

void remove(GstElement* pipeline, GstElement* element)
{
    if (stop(element)) {
        gst_bin_remove(GST_BIN(pipeline), element);
    } else {
        // Left to the pipeline, which stops its children with itself.
        gst_element_set_locked_state(element, FALSE);
    }
    gst_object_unref(element);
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
