/*
 * Pumps this thread's messages and polls a condition between rounds until it holds or a deadline
 * passes.
 */
#include "wait_for.h"

namespace kova::host::wintest {

void pumpMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

bool waitFor(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        pumpMessages();
        if (condition())
            return true;
        // Looked at after the condition, so even a timeout of 0 tests it once.
        if (::GetTickCount64() >= deadline)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

} // namespace kova::host::wintest
