/*
 * Carries text between copies of the test program through files: one copy appends lines, another
 * reads the file whole and splits it. Each call opens and closes the file itself, so no handle or
 * read position is kept in between.
 */
#include "test_files.h"

#include <windows.h>

#include <cstdio>

namespace kova::host::wintest {

std::wstring programPath()
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

void appendReportLine(const std::wstring& path, const std::string& line)
{
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (!file)
        return;
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
}

std::string readFileText(const std::wstring& path)
{
    std::string text;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return text;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, read);
    std::fclose(file);
    return text;
}

std::vector<std::string> readReport(const std::wstring& path)
{
    const std::string text = readFileText(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by a newline counts, so a line still being written is left out: "a\nb" gives
    // just "a".
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string hexOf(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps bytes from 0x80 up from turning negative and indexing outside the
    // table.
    for (const unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xf];
    }
    return hex;
}

} // namespace kova::host::wintest
