#pragma once

#include <string>

namespace kova::host::wintest {

class Checks;

/// Where the started program tells its engine to find the engine's files and the
/// application module: in "data" beside the program, wherever the program lies.
void runEngineProjectCases(Checks& checks, const std::wstring& workDir);

} // namespace kova::host::wintest
