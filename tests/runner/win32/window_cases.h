#pragma once

namespace kova::host::wintest {

class Checks;

/// The host window as the entry point opens it, in this process, on a monitor of
/// `expectedDpi`: placement and size, class, first frame, the engine's view, the platform
/// services, destruction.
void runWindowCases(Checks& checks, unsigned expectedDpi);

} // namespace kova::host::wintest
