#pragma once

#include <QString>

#include <optional>

typedef struct _GstElement GstElement;

/// The system's capture devices and the sources that stand in for them, as GStreamer
/// elements. GStreamer must have started; all of them may block: run them off the UI thread.
namespace GstDevices {

/// The system's first device of `deviceClass` ("Video/Source", "Audio/Source") as a new
/// element, outputs' monitors left out; null when the system has none.
GstElement* firstOf(const char* deviceClass);

/// A source from a gst-launch description, its free output made the bin's own; null (the
/// reason logged) when the description does not build. The description may end in caps
/// ("videotestsrc ! video/x-raw,width=640"): an identity follows it inside the bin.
GstElement* fromDescription(const QString& description);

/// The camera `description` names (KOVA_CAMERA_SOURCE's, in the program), else the system's
/// first camera. Throws an AppException with the user's text when there is none ("Nenhuma
/// câmera encontrada.") or the description does not build.
GstElement* camera(const std::optional<QString>& description);
/// The microphone `description` names, else the system's first microphone. Throws an
/// AppException with the user's text when there is none ("Nenhum microfone encontrado.") or
/// the description does not build (unusableText).
GstElement* microphone(const std::optional<QString>& description);
/// The user's text for a microphone or camera that is there but cannot be used.
QString unusableText();

/// Puts `source` (a new element) into `pipeline`, which owns it from then on, and links it
/// to the element named `target`; false when they cannot be linked.
bool linkInto(GstElement* pipeline, GstElement* source, const char* target);

} // namespace GstDevices
