/*
 * Queries on which window checks are built: lookups in event lines, and what Win32 tells of a
 * window's visibility, position and stacking. They keep no state; takeQuitMessage alone changes
 * something, as it removes the message it finds.
 */
#include "window_probes.h"

#include <algorithm>

namespace kova::host::wintest {

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string rectText(const RECT& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ") "
        + std::to_string(rect.right - rect.left) + " x " + std::to_string(rect.bottom - rect.top);
}

bool isSeen(HWND window)
{
    if (!::IsWindowVisible(window))
        return false;
    if (!(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED))
        return true;
    BYTE alpha = 255;
    DWORD flags = 0;
    // A layered window counts as unseen only when its alpha is in use and 0; if the attributes
    // cannot be read, it counts as seen.
    return !::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA) || alpha > 0;
}

bool fillsClientArea(HWND view, HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    RECT area{};
    ::GetWindowRect(view, &area);
    ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&area), 2);
    return ::EqualRect(&area, &client);
}

bool isAbove(HWND upper, HWND lower)
{
    // GW_HWNDNEXT leads down the z-order, so a window met on the way lies below the start.
    for (HWND next = ::GetWindow(upper, GW_HWNDNEXT); next; next = ::GetWindow(next, GW_HWNDNEXT)) {
        if (next == lower)
            return true;
    }
    return false;
}

bool takeQuitMessage(WPARAM& exitCode)
{
    MSG quit{};
    if (!::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        return false;
    exitCode = quit.wParam;
    return true;
}

} // namespace kova::host::wintest
