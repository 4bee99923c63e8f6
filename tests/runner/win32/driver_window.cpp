/*
 * Opens a plain overlapped window in the driving process, leaves its behaviour to DefWindowProcW,
 * and destroys it with the object. Both ways of raising it poll through waitFor, because
 * foreground and stacking changes that involve other processes may settle after the call returns.
 */
#include "driver_window.h"

#include "wait_for.h"
#include "window_probes.h"

namespace kova::host::wintest {

DriverWindow::DriverWindow(const wchar_t* title)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KovaTestDriverWindow";
    ::RegisterClassW(&windowClass); // fails harmlessly when already registered
    window_ = ::CreateWindowExW(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW, 200, 150, 640, 480, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
}

DriverWindow::~DriverWindow()
{
    ::DestroyWindow(window_);
}

bool DriverWindow::bringForward()
{
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(window_);
    return waitFor([this] { return ::GetForegroundWindow() == window_; });
}

bool DriverWindow::cover(HWND window)
{
    // Each poll raises the window anew, so a window that was raised in between is overtaken on a
    // later round.
    return waitFor([&] { return bringForward() && isAbove(window_, window); });
}

} // namespace kova::host::wintest
