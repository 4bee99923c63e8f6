#pragma once

#include <string>

namespace kova::host::wintest {

/// The program's start-up on the Win32 layer with the fake engine, in the entry point's
/// order: single instance (a second one activates the first and ends with 1), console, COM,
/// the engine project with the command line's arguments, the window, the message loop until
/// the window is destroyed, then exit 0. Reports the engine's calls, the UI thread's COM
/// apartment once the window is open ("apartment at start <kind>") and once it is gone
/// ("apartment at end <kind>"), and, at the end, how many top-level windows this process
/// created, to `reportPath`.
int runHostRole(const std::wstring& reportPath);

} // namespace kova::host::wintest
