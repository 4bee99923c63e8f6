/*
 * Runs the engine's view inside a Win32 window and passes calls and messages between the two.
 * OnCreate starts the view, embeds it and shows the window fully transparent; the first frame's
 * callback makes it visible. While the view is started, messages go to it first and then to the
 * base class. viewStarted_ marks that the view still has to be destroyed, which happens when the
 * window goes or in the destructor.
 */
#include "platform/win32/engine_host_window.h"

#include "platform/engine_view.h"
#include "platform/platform_services.h"
#include "platform/win32/window_activation.h"

namespace kova::host {

EngineHostWindow::EngineHostWindow(EngineView& view)
    : view_(view)
{
}

EngineHostWindow::~EngineHostWindow()
{
    // The base destructor can no longer reach this class's OnWindowDestroyed, so the view is ended
    // here.
    if (viewStarted_) {
        viewStarted_ = false;
        view_.destroy();
    }
}

bool EngineHostWindow::OnCreate()
{
    if (!Win32Window::OnCreate())
        return false;

    const RECT frame = GetClientArea();
    if (!view_.create(frame.right - frame.left, frame.bottom - frame.top))
        return false;
    // Set right after create succeeds, so that a failure in a later step still gets the view
    // destroyed.
    viewStarted_ = true;
    registerPlatformServices(view_);
    if (!view_.run())
        return false;

    view_.embedInto(reinterpret_cast<std::uintptr_t>(GetHandle()), *this);
    const auto content = reinterpret_cast<HWND>(view_.nativeWindow());
    if (!content)
        return false;
    SetContentWindow(content);
    // The callback is set before the forced redraw, so the frame that redraw brings cannot be
    // missed.
    view_.setNextFrameCallback([this] { RevealAfterFirstFrame(); });
    ShowTransparent();
    view_.forceRedraw();
    return true;
}

void EngineHostWindow::ShowTransparent()
{
    HWND window = GetHandle();
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    ::SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
}

void EngineHostWindow::RevealAfterFirstFrame()
{
    HWND window = GetHandle();
    if (!window)
        return;
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    ::SetWindowLongPtrW(window, GWL_EXSTYLE, style & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    revealed_ = true;
    RevealWindow();
}

void EngineHostWindow::showTopLevel()
{
    if (!GetHandle())
        return;
    // Before its first frame the window is seen only once the view has drawn.
    if (!revealed_)
        ShowTransparent();
    else
        ::ShowWindow(GetHandle(), SW_SHOW);
}

void EngineHostWindow::hideTopLevel()
{
    if (GetHandle())
        ::ShowWindow(GetHandle(), SW_HIDE);
}

void EngineHostWindow::minimizeTopLevel()
{
    if (GetHandle())
        ::ShowWindow(GetHandle(), SW_MINIMIZE);
}

void EngineHostWindow::restoreTopLevel()
{
    if (GetHandle() && ::IsIconic(GetHandle()))
        ::ShowWindow(GetHandle(), SW_RESTORE);
}

void EngineHostWindow::bringTopLevelForward()
{
    if (GetHandle())
        ActivateWindow(GetHandle());
}

LRESULT EngineHostWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // A message the view answers stops here; the base class does not see it.
    if (viewStarted_) {
        const std::optional<std::intptr_t> handled =
            view_.handleTopLevelMessage(reinterpret_cast<std::uintptr_t>(window), message, wparam, lparam);
        if (handled)
            return *handled;
    }
    if (message == WM_FONTCHANGE && viewStarted_)
        view_.reloadSystemFonts();
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}

void EngineHostWindow::OnWindowDestroyed()
{
    if (viewStarted_) {
        // Cleared before destroy, so messages that arrive during it no longer go to the view, and
        // a second call does nothing.
        viewStarted_ = false;
        view_.destroy();
    }
}

} // namespace kova::host
