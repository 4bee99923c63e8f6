#pragma once

namespace kova::test {

// Lets the work already queued on this thread run, and the work that work queues in turn,
// for `turns` rounds: each round puts a marker behind everything queued (zero timers and
// posted events alike) and returns once the marker has run. Unlike a pause of some
// milliseconds it does not depend on the machine's speed: when it returns, every chain of
// up to `turns` hand-offs on this thread (queued signals, coroutine resumptions, zero
// timers, deferred deletions) that had started has run. Use it before checking that
// something did NOT happen; it says nothing of other threads or of the network, so a check
// of their outcome waits on a later event ordered after it instead.
void runQueuedTurns(int turns = 20);

} // namespace kova::test
