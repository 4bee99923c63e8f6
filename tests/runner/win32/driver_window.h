#pragma once

#include <windows.h>

namespace kova::host::wintest {

/// A top-level window of this (driving) process: another program's window on the desktop.
class DriverWindow {
public:
    explicit DriverWindow(const wchar_t* title);
    ~DriverWindow();
    DriverWindow(const DriverWindow&) = delete;
    DriverWindow& operator=(const DriverWindow&) = delete;

    HWND handle() const { return window_; }

    /// Shows it on top of the others as the foreground window.
    bool bringForward();
    /// Brings it forward until it lies above `window`, which another process may still be
    /// raising; false when it does not within the wait.
    bool cover(HWND window);

private:
    HWND window_ = nullptr;
};

} // namespace kova::host::wintest
