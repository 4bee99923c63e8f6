#pragma once

#include <string>
#include <vector>

namespace kova::host {

/// UTF-16 to UTF-8, failing on invalid input: null, empty or unconvertible text (an unpaired
/// surrogate, say) gives "".
std::string WideToUtf8(const wchar_t* text);

/// UTF-8 to UTF-16; invalid input gives "".
std::wstring Utf8ToWide(const std::string& text);

/// The process's command line split as the shell splits it, without the program path, each
/// argument as UTF-8 (see WideToUtf8). Empty when the command line cannot be split.
std::vector<std::string> ReadCommandLineArguments();

} // namespace kova::host
