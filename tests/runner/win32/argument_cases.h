#pragma once

#include <string>

namespace kova::host::wintest {

class Checks;

/// The program started with different command lines: what its application receives.
void runArgumentCases(Checks& checks, const std::wstring& workDir);

} // namespace kova::host::wintest
