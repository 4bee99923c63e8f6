#pragma once

#include <QString>

typedef struct _GstElement GstElement;

/// The system's capture devices and the sources that stand in for them, as GStreamer
/// elements. GStreamer must have started; both may block: run them off the UI thread.
namespace GstDevices {

/// The system's first device of `deviceClass` ("Video/Source", "Audio/Source") as a new
/// element, outputs' monitors left out; null when the system has none.
GstElement* firstOf(const char* deviceClass);

/// A source from a gst-launch description, its free output made the bin's own; null (the
/// reason logged) when the description does not build. The description may end in caps
/// ("videotestsrc ! video/x-raw,width=640"): an identity follows it inside the bin.
GstElement* fromDescription(const QString& description);

} // namespace GstDevices
