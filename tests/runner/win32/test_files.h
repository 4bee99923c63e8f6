#pragma once

// Files the copies of the test program share: the report in which a started copy tells the
// driving copy what happened (one line per event, appended as it happens), its output, and
// the program itself.

#include <string>
#include <string_view>
#include <vector>

namespace kova::host::wintest {

/// The path of this program.
std::wstring programPath();

/// Appends `line` to the report file at `path` at once.
void appendReportLine(const std::wstring& path, const std::string& line);

/// The report's lines so far (none when the file does not exist yet).
std::vector<std::string> readReport(const std::wstring& path);

/// The whole content of the file at `path` ("" when it cannot be read).
std::string readFileText(const std::wstring& path);

/// Lower-case hex of the bytes; "" for none.
std::string hexOf(std::string_view bytes);

} // namespace kova::host::wintest
