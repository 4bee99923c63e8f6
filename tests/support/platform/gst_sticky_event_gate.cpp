/*
 * Stops one thread from inside a GStreamer log callback. The constructor fills the one shared
 * state, then swaps the default log function for its own. The callback notes the thread that logs
 * the event's arrival on the watched pad and blocks that same thread at its next "sent event"
 * message. Calling open(), or the destructor, lets it go on, and holding() tells the test that the
 * wait has begun. One mutex guards what the callback and the test both touch.
 */
#include "support/platform/gst_sticky_event_gate.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct StickyEventGateState {
    std::mutex lock;
    std::condition_variable opened;
    std::string element;
    std::string pad;
    std::string received; // the pad's message for the event's arrival: "have event type segment "
    GThread* carrying = nullptr;
    bool shut = false;
    bool held = false;
    int waiting = 0;
    guint removedDefaultLogs = 0;
    gboolean wasActive = FALSE;
};

StickyEventGateState& gateState()
{
    static StickyEventGateState state;
    return state;
}

bool isWatchedPad(GObject* object, const StickyEventGateState& state)
{
    if (!object || !GST_IS_PAD(object))
        return false;
    GstObject* parent = GST_OBJECT_PARENT(object);
    return parent && state.pad == GST_OBJECT_NAME(object) && state.element == GST_OBJECT_NAME(parent);
}

// GStreamer's pad logs "have event type <type> ..." as an event arrives and "sent event, ret
// ..." once the element's event function has returned, just before it stores a sticky event.
void holdBetweenHandlingAndStoring(GstDebugCategory*, GstDebugLevel, const gchar*, const gchar*, gint, GObject* object,
                                   GstDebugMessage* message, gpointer)
{
    StickyEventGateState& state = gateState();
    std::unique_lock lock(state.lock);
    if (state.held || !isWatchedPad(object, state))
        return;
    const char* text = gst_debug_message_get(message);
    if (!text)
        return;
    if (std::strncmp(text, state.received.c_str(), state.received.size()) == 0) {
        state.carrying = g_thread_self();
    } else if (state.carrying == g_thread_self() && std::strncmp(text, "sent event", 10) == 0) {
        // Set before the wait, which gives up the mutex: messages from other threads then return
        // at the check of held instead of blocking here too.
        state.held = true;
        ++state.waiting;
        state.opened.wait(lock, [&state] { return !state.shut; });
        --state.waiting;
    }
}

} // namespace

bool GstStickyEventGate::available()
{
#ifdef GST_DISABLE_GST_DEBUG
    return false;
#else
    return true;
#endif
}

GstStickyEventGate::GstStickyEventGate(const char* element, const char* pad, GstEventType type)
{
    StickyEventGateState& state = gateState();
    {
        const std::scoped_lock lock(state.lock);
        state.element = element;
        state.pad = pad;
        // The closing space ends the type name, so "segment " does not match the arrival of a
        // "segment-done" event.
        state.received = std::string("have event type ") + gst_event_type_get_name(type) + " ";
        state.carrying = nullptr;
        state.shut = true;
        state.held = false;
    }
    state.wasActive = gst_debug_is_active();
    gst_debug_set_active(TRUE);
    // The count tells the destructor whether the default function was installed, so that it is put
    // back only where it was.
    state.removedDefaultLogs = gst_debug_remove_log_function(gst_debug_log_default);
    gst_debug_add_log_function(holdBetweenHandlingAndStoring, nullptr, nullptr);
    gst_debug_set_threshold_for_name("GST_PADS", GST_LEVEL_DEBUG);
    gst_debug_set_threshold_for_name("GST_EVENT", GST_LEVEL_DEBUG);
}

GstStickyEventGate::~GstStickyEventGate()
{
    // Comes first, since a thread still waiting in the callback would otherwise stay blocked
    // there.
    open();
    StickyEventGateState& state = gateState();
    gst_debug_unset_threshold_for_name("GST_PADS");
    gst_debug_unset_threshold_for_name("GST_EVENT");
    gst_debug_remove_log_function(holdBetweenHandlingAndStoring);
    if (state.removedDefaultLogs)
        gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
    gst_debug_set_active(state.wasActive);
}

bool GstStickyEventGate::holding() const
{
    StickyEventGateState& state = gateState();
    const std::scoped_lock lock(state.lock);
    return state.waiting > 0;
}

void GstStickyEventGate::open()
{
    StickyEventGateState& state = gateState();
    {
        const std::scoped_lock lock(state.lock);
        // Stays false until the next gate is built, so a matching thread that comes later finds
        // the wait's condition already met.
        state.shut = false;
    }
    state.opened.notify_all();
}
