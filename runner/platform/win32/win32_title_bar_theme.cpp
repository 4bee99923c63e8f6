#include "platform/win32/win32_title_bar_theme.h"

#include <dwmapi.h>

namespace kova::host {

namespace {

// Known to DWM since Windows 10 20H1; older SDK headers lack the name.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

} // namespace

void ApplyTitleBarTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                          L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace kova::host
