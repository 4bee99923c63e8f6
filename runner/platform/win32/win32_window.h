#pragma once

#include <windows.h>

#include <string>

namespace kova::host {

/// A plain top-level window: DPI-aware creation, one child content window that fills the
/// client area and takes the focus, a title bar that follows the system's app theme, and
/// optionally the end of the message loop when it is destroyed.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    /// Creates the window, hidden, with `origin` and `size` in logical pixels scaled to the
    /// DPI of the monitor nearest to `origin`. False when the window or OnCreate fails.
    bool CreateHostWindow(const std::wstring& title, const Point& origin, const Size& size);

    /// Runs OnWindowDestroyed, destroys the window if it still exists, and unregisters the
    /// window class once no Win32Window is left.
    void TearDown();

    /// Makes `content` the child that fills the client area and has the keyboard focus.
    void SetContentWindow(HWND content);

    /// Shows the window normally.
    void RevealWindow();

    void SetQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }
    HWND GetHandle() const { return window_; }
    RECT GetClientArea() const;

protected:
    /// Handles a message of this window; the default procedure gets what is not handled.
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    /// Runs at the end of a successful creation; false makes the creation fail.
    virtual bool OnCreate();
    /// Runs when the window goes away.
    virtual void OnWindowDestroyed();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window* FromHandle(HWND window) noexcept;
    static const wchar_t* RegisterWindowClass();
    static void UnregisterWindowClass();

    HWND window_ = nullptr;
    HWND child_content_ = nullptr;
    bool quitOnClose_ = false;

    // Only the UI thread creates windows, so these need no lock.
    static int liveCount_;
    static bool classRegistered_;
};

} // namespace kova::host
