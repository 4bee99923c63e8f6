#pragma once

#include <string>

namespace kova::host::wintest {

class Checks;

/// The program started while it already runs (or while another process holds its guard):
/// what the second start does to the running window, and how it ends.
void runSecondStartCases(Checks& checks, const std::wstring& workDir);

} // namespace kova::host::wintest
