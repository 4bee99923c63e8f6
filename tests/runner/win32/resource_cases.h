#pragma once

namespace kova::host::wintest {

class Checks;

/// The program's resources, read back from its own file: the icon group, the version
/// resource and the manifest, as the system's loader understood it.
void runResourceCases(Checks& checks);

} // namespace kova::host::wintest
