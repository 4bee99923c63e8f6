#pragma once

// What the window cases read of a window and of the fake engine's report.

#include <windows.h>

#include <string>
#include <vector>

namespace kova::host::wintest {

bool contains(const std::vector<std::string>& lines, const std::string& line);

/// "(x, y) width x height".
std::string rectText(const RECT& rect);

/// Whether the window can be seen: shown, and not a layered window drawn fully transparent.
bool isSeen(HWND window);

/// Whether `view` covers exactly the client area of `window`.
bool fillsClientArea(HWND view, HWND window);

/// Whether `upper` lies above `lower` in the z-order.
bool isAbove(HWND upper, HWND lower);

/// Whether a quit message waits in this thread's queue; takes it, and its exit code.
bool takeQuitMessage(WPARAM& exitCode);

} // namespace kova::host::wintest
