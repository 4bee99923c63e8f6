#pragma once

class QThreadPool;
typedef struct _GstElement GstElement;

/// Taking an element out of a running pipeline, as GStreamer wants it: its state is locked
/// first, so that no state change of the pipeline (its own, or one it continues on
/// GStreamer's threads) can start it again; then it is stopped, and only a stopped element
/// leaves the pipeline and meets its last reference. Stopping joins GStreamer's threads:
/// never on the UI thread.
namespace GstTakeDown {

/// How long a stop may take before it is given up (and the element left as it is).
inline constexpr int kStopLimitMs = 3000;

/// Locks `element`'s state and stops it; false (logged) when it did not stop in time.
bool stop(GstElement* element);
/// Stops `element`, removes it from `pipeline` and drops the caller's reference. An element
/// that did not stop in time is unlocked and stays in the pipeline, which stops it with
/// itself.
void remove(GstElement* pipeline, GstElement* element);

/// The threads the calls' elements are taken down on: apart from the global pool, so a stop
/// that hangs never holds a worker the rest of the program needs, and waited for at most
/// kStopLimitMs when the program ends, so it never holds the program's exit either.
QThreadPool* threads();

} // namespace GstTakeDown
