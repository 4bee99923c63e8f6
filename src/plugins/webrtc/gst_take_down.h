#pragma once

class QThreadPool;
typedef struct _GstElement GstElement;

/// Taking an element out of a running pipeline, as GStreamer wants it: its state is locked
/// first, so that no state change of the pipeline (its own, or one it continues on
/// GStreamer's threads) can start it again; then it is stopped, and only a stopped element
/// leaves the pipeline and meets its last reference. Stopping joins GStreamer's threads:
/// never on the UI thread.
namespace GstTakeDown {

/// How long a stop may take, its state change and what it waits for, before it is given up.
inline constexpr int kStopLimitMs = 3000;

/// Locks `element`'s state and stops it; false (logged) when it did not stop in time. The
/// state change runs on GStreamer's own threads, so a stop that blocks holds the caller no
/// longer than kStopLimitMs either; the element stays locked and its stop goes on there.
bool stop(GstElement* element);
/// Stops `element`, removes it from `pipeline` and drops the caller's reference. An element
/// that did not stop in time is given up to the pipeline (giveUp).
void remove(GstElement* pipeline, GstElement* element);
/// Leaves `element` in its pipeline with its state locked, so the pipeline's later state
/// changes never start it again, to be stopped with the pipeline (stopPipeline); drops the
/// caller's reference. For an element whose stop gave up, and one whose stop would wait on it.
void giveUp(GstElement* element);
/// Stops `pipeline`, then each element given up to it, and drops the caller's reference.
/// What still does not stop is kept, never freed running.
void stopPipeline(GstElement* pipeline);

/// The threads the calls' elements are taken down on: apart from the global pool, so a stop
/// that hangs never holds a worker the rest of the program needs, and waited for at most
/// kStopLimitMs when the program ends, so it never holds the program's exit either.
QThreadPool* threads();

} // namespace GstTakeDown
