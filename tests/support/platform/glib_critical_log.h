#pragma once

#include <QStringList>

// While it lives, GLib's criticals (GStreamer's "Trying to dispose element ..." among them)
// are kept here rather than printed, from whatever thread they come; other messages go on to
// the handler before it. One at a time.
class GLibCriticalLog {
public:
    GLibCriticalLog();
    ~GLibCriticalLog();
    GLibCriticalLog(const GLibCriticalLog&) = delete;
    GLibCriticalLog& operator=(const GLibCriticalLog&) = delete;

    /// The criticals so far, as "<domain>: <message>".
    QStringList criticals() const;
};
