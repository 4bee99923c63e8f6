#pragma once

#include <windows.h>

namespace kova::host {

/// Shows `window` (restored when minimised), brings it to the top and makes it the foreground
/// and active window, also when this process is not the foreground one (another process's
/// window, or the program's own window while the user is in another program): this thread's
/// input is shared with the foreground's and the window's threads meanwhile.
void ActivateWindow(HWND window);

} // namespace kova::host
