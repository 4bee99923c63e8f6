#pragma once

// A GStreamer element, "kovatestgate", that keeps whoever makes it waiting while the test has
// shut the gate: a pipeline whose description holds one stops in the middle of its building,
// for a step that must be caught there. It has no pads, so it stands on a chain of its own
// ("kovatestgate videotestsrc ! ..."). The gate is open until the test shuts it.
//
// A second one, "kovateststubborn", stops only through the gate: while it is shut, its stop
// (from paused to ready) waits at the gate, or, with "refuse" set, fails.
namespace GstGateElement {

inline constexpr const char* kName = "kovatestgate";
inline constexpr const char* kStubbornName = "kovateststubborn";

/// Starts GStreamer if need be and registers the elements (once); whether they are registered.
bool registerOnce();
/// From now on, making the element waits until `open`.
void shut();
void open();
/// Whether something waits at the gate now.
bool holding();
/// Waits here while the gate is shut, as the making of the element does: for a step of
/// GStreamer's own (a signal it emits, say) that the test must catch in the middle.
void pass();

} // namespace GstGateElement
