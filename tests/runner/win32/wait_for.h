#pragma once

#include <windows.h>

#include <functional>

namespace kova::host::wintest {

/// Handles this thread's pending messages. Other processes wait on them: showing or
/// activating one of this thread's windows from outside sends messages to it.
void pumpMessages();

/// Pumps messages until `condition` holds; false when it still does not after `timeoutMs`.
bool waitFor(const std::function<bool()>& condition, DWORD timeoutMs = 20000);

} // namespace kova::host::wintest
