#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kova::host {

/// True when `bytes` is well-formed UTF-8: no stray continuation bytes, no overlong forms,
/// no encoded surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

/// argv[1..argc-1] as UTF-8 texts, in order; an argument that is not valid UTF-8 becomes ""
/// and keeps its place.
std::vector<std::string> utf8Arguments(int argc, const char* const* argv);

} // namespace kova::host
