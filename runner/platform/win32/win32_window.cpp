/*
 * Wraps one Win32 window and routes its messages to a C++ object. CreateHostWindow hands the
 * object to CreateWindowExW; WindowProc stores it in the window at WM_NCCREATE and sends later
 * messages to the virtual HandleWindowMessage. TearDown is reached from the destructor, from
 * CreateHostWindow and from WM_DESTROY, so OnWindowDestroyed may run more than once for a window
 * and overrides must allow that. The instances share one window class, tracked by liveCount_ and
 * classRegistered_.
 */
#include "platform/win32/win32_window.h"

#include "platform/dpi_scale.h"
#include "platform/host_identity.h"
#include "platform/win32/win32_title_bar_theme.h"
#include "resources/resource.h"

#include <shellscalingapi.h>

namespace kova::host {

int Win32Window::liveCount_ = 0;
bool Win32Window::classRegistered_ = false;

namespace {

constexpr const wchar_t kWindowClassName[] = L"" KOVA_HOST_WINDOW_CLASS;

// Lets the title bar and frame scale with the monitor's DPI on systems that need asking.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    // Looked up at run time because older Windows versions lack the function; there the window
    // goes on without it.
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    ::FreeLibrary(user32);
}

unsigned MonitorDpi(HMONITOR monitor)
{
    UINT dpiX = kBaseDpi;
    UINT dpiY = kBaseDpi;
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return kBaseDpi;
    return dpiX;
}

} // namespace

Win32Window::Win32Window()
{
    ++liveCount_;
}

Win32Window::~Win32Window()
{
    // Lowered first, since TearDown tests the count for zero. From this destructor TearDown
    // reaches only the base version of OnWindowDestroyed, so a derived class must clean up in its
    // own destructor.
    --liveCount_;
    TearDown();
}

const wchar_t* Win32Window::RegisterWindowClass()
{
    if (!classRegistered_) {
        WNDCLASSW windowClass{};
        windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        windowClass.lpszClassName = kWindowClassName;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        // Without a background brush the system does not erase the client area, which the content
        // window covers.
        windowClass.hbrBackground = nullptr;
        windowClass.lpfnWndProc = Win32Window::WindowProc;
        ::RegisterClassW(&windowClass);
        classRegistered_ = true;
    }
    return kWindowClassName;
}

void Win32Window::UnregisterWindowClass()
{
    ::UnregisterClassW(kWindowClassName, nullptr);
    classRegistered_ = false;
}

bool Win32Window::CreateHostWindow(const std::wstring& title, const Point& origin, const Size& size)
{
    TearDown();
    const wchar_t* windowClass = RegisterWindowClass();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    const unsigned dpi = MonitorDpi(::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST));

    HWND window = ::CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, scaleToDpi(origin.x, dpi),
                                    scaleToDpi(origin.y, dpi), scaleToDpi(size.width, dpi), scaleToDpi(size.height, dpi),
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    // The window is created without WS_VISIBLE, so the title bar gets its style before anybody
    // sees it.
    ApplyTitleBarTheme(window);
    return OnCreate();
}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // WM_NCCREATE carries the pointer given to CreateWindowExW. Messages before it find no stored
    // pointer and get the default handling. window_ is set here, before CreateWindowExW returns,
    // so handlers that run during creation can use it.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        // This has to be called while WM_NCCREATE is being handled to take effect.
        EnableFullDpiSupportIfAvailable(window);
        self->window_ = window;
    } else if (Win32Window* self = FromHandle(window)) {
        return self->HandleWindowMessage(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

Win32Window* Win32Window::FromHandle(HWND window) noexcept
{
    return reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // The window is already being destroyed; clearing the handle keeps TearDown from calling
        // DestroyWindow on it again.
        window_ = nullptr;
        TearDown();
        if (quitOnClose_)
            ::PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE: {
        if (child_content_) {
            const RECT area = GetClientArea();
            ::MoveWindow(child_content_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;
    }

    case WM_ACTIVATE:
        if (child_content_)
            ::SetFocus(child_content_);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    }
    // After WM_DESTROY window_ is null, yet messages such as WM_NCDESTROY still come, so the
    // handle passed in is used.
    return ::DefWindowProcW(window_ ? window_ : window, message, wparam, lparam);
}

void Win32Window::TearDown()
{
    OnWindowDestroyed();
    if (window_) {
        HWND window = window_;
        // Cleared before DestroyWindow, which sends WM_DESTROY synchronously and so enters
        // TearDown again; the inner call then finds no window to destroy.
        window_ = nullptr;
        ::DestroyWindow(window);
    }
    if (liveCount_ == 0 && classRegistered_)
        UnregisterWindowClass();
}

void Win32Window::SetContentWindow(HWND content)
{
    child_content_ = content;
    ::SetParent(content, window_);
    // The child is fitted once here, as it may arrive after the window's first WM_SIZE; later ones
    // keep it fitted.
    const RECT area = GetClientArea();
    ::MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    ::SetFocus(child_content_);
}

void Win32Window::RevealWindow()
{
    ::ShowWindow(window_, SW_SHOWNORMAL);
}

RECT Win32Window::GetClientArea() const
{
    RECT area{};
    ::GetClientRect(window_, &area);
    return area;
}

bool Win32Window::OnCreate()
{
    return true;
}

void Win32Window::OnWindowDestroyed() {}

} // namespace kova::host
