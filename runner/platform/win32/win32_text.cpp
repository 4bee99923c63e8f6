/*
 * Converts text between UTF-16 and UTF-8 and reads the command line through that. Both converters
 * call the system twice, first for the length and then for the text, and give an empty result if
 * either call fails.
 */
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <shellapi.h>

namespace kova::host {

std::string WideToUtf8(const wchar_t* text)
{
    if (!text || !*text)
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    // The length counts the terminator: "hé" gives 4, so the string gets 3 bytes and the second
    // call's terminator falls on the string's own closing zero.
    std::string out(static_cast<size_t>(length - 1), '\0');
    const int written = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), length, nullptr, nullptr);
    if (written != length)
        return {};
    return out;
}

std::wstring Utf8ToWide(const std::string& text)
{
    if (text.empty())
        return {};
    // With an explicit length no terminator is counted, so the result is used as it is.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring out(static_cast<size_t>(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), length) != length)
        return {};
    return out;
}

std::vector<std::string> ReadCommandLineArguments()
{
    int count = 0;
    wchar_t** split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(split[i]));
    ::LocalFree(split);
    return arguments;
}

} // namespace kova::host
