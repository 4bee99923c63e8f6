#pragma once

#include <windows.h>

namespace kova::host {

/// Gives the window's title bar the dark style when the user's apps use the dark theme, the
/// light style when they use the light one; leaves the system default when the setting
/// cannot be read.
void ApplyTitleBarTheme(HWND window);

} // namespace kova::host
