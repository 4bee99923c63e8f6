#pragma once

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

// Holds the thread that sends an event of one type into one pad (the pad named `pad` of the
// element named `element`) in the middle of that pad's handling of it: once the element has
// handled the event (a tee, passed it on to its branches) and before the pad keeps it as
// sticky, the moment in which a pad the element makes from what its input holds does not get
// it. Only the first such event is held. No probe can stop there, so the gate listens to
// GStreamer's own debug messages for pads and events while it lives (its other output is
// silenced meanwhile). One at a time; it opens when it goes.
class GstStickyEventGate {
public:
    GstStickyEventGate(const char* element, const char* pad, GstEventType type);
    ~GstStickyEventGate();
    GstStickyEventGate(const GstStickyEventGate&) = delete;
    GstStickyEventGate& operator=(const GstStickyEventGate&) = delete;

    /// Whether this GStreamer has the debug messages the gate needs (compiled in).
    static bool available();
    /// Whether a thread waits at the gate now.
    bool holding() const;
    /// Lets the held thread (and any later) go on.
    void open();
};
