/*
 * Restores or shows a window and asks Windows to make it the foreground window, joining this
 * thread's input to that of the foreground window and of the target while it asks.
 */
#include "platform/win32/window_activation.h"

namespace kova::host {

void ActivateWindow(HWND window)
{
    ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);

    HWND foreground = ::GetForegroundWindow();
    const DWORD foregroundThread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
    const DWORD windowThread = ::GetWindowThreadProcessId(window, nullptr);
    const DWORD thisThread = ::GetCurrentThreadId();

    // Windows limits who may take the foreground, and SetActiveWindow acts only within the
    // caller's own input queue, hence the attachment. A thread is not attached to itself.
    const bool attachedForeground = foregroundThread && foregroundThread != thisThread
        && ::AttachThreadInput(thisThread, foregroundThread, TRUE);
    const bool attachedWindow = windowThread && windowThread != thisThread
        && ::AttachThreadInput(thisThread, windowThread, TRUE);

    ::BringWindowToTop(window);
    ::SetForegroundWindow(window);
    ::SetActiveWindow(window);

    // Only attachments that succeeded are undone.
    if (attachedWindow)
        ::AttachThreadInput(thisThread, windowThread, FALSE);
    if (attachedForeground)
        ::AttachThreadInput(thisThread, foregroundThread, FALSE);
}

} // namespace kova::host
