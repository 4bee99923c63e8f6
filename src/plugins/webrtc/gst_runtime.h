#pragma once

#include "platform/webrtc/web_rtc_stack_options.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

/// GStreamer's start in this process: started with the first capture or connection, never
/// before, and checked once then for the elements every call needs. The outcome holds for the
/// whole process; a failed check makes every later start fail with the same text. The
/// microphone and the camera are not part of it: each capture finds its own, and one that is
/// missing or whose description does not build fails that capture alone (GstDevices).
class GstRuntime {
public:
    /// Starts GStreamer (once; the registry scan may take a while, so off the UI thread) and
    /// checks the elements; throws an AppException with the text for the user when calls
    /// cannot run.
    static QCoro::Task<> ensureStarted(WebRtcStackOptions options);
    /// The elements every call needs that this system lacks, the sinks of `options` included
    /// but not its sources ("gstreamer" when it cannot start).
    static QStringList missingElements(const WebRtcStackOptions& options);
    /// Starts GStreamer when it has not started (blocks: not on the UI thread) and answers
    /// which of `factories` this system lacks; "gstreamer" when it cannot start.
    static QStringList missingFactories(const QStringList& factories);
    /// The first word of each element of a gst-launch description ("a x=1 ! b" gives a, b;
    /// caps and named references are not elements).
    static QStringList factoriesOf(const QString& description);
};
