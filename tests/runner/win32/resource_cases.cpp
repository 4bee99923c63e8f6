/*
 * Reads the icon group, version information and manifest of the running program and compares them
 * with fixed expectations. Icons and manifest text come from the loaded module, the version block
 * from the program's file, and the run level and DPI awareness from the activation context. The
 * data is raw memory read through casts, so sizes are checked first and a check returns early when
 * what it would read next is missing.
 */
#include "resource_cases.h"

#include "checks.h"
#include "test_files.h"
#include "platform/win32/win32_text.h"
#include "resources/resource.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kova::host::wintest {

namespace {

#pragma pack(push, 2)
// An icon group resource: a header and one entry per image, the image by resource id.
struct IconGroupEntry {
    // In the icon format a width or height of 0 stands for 256 pixels.
    BYTE width;
    BYTE height;
    BYTE colors;
    BYTE reserved;
    WORD planes;
    WORD bitsPerPixel;
    DWORD bytes;
    // The resource id takes the place of the file offset an .ico file has here. An entry is thus
    // 14 bytes; without the two-byte packing the compiler would pad it to 16 and every entry after
    // the first would be misread.
    WORD id;
};
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// The view points into the loaded module, so nothing has to be freed and it stays valid while the
// program runs. It is empty when the resource is missing.
std::string_view resourceBytes(LPCWSTR name, LPCWSTR type)
{
    HRSRC found = ::FindResourceW(nullptr, name, type);
    HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
    if (!loaded)
        return {};
    return {static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(nullptr, found)};
}

void checkIconGroup(Checks& checks)
{
    const std::string_view group = resourceBytes(MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON);
    if (!checks.expect(group.size() >= sizeof(IconGroupHeader), "no icon group 101"))
        return;
    const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
    // The loop below relies on exactly four entries, so any other count ends the check.
    if (!checks.expectEqual(header->count, 4, "images in icon group 101"))
        return;
    // Four images need 6 + 4 * 14 = 62 bytes.
    if (!checks.expect(group.size() >= sizeof(IconGroupHeader) + 4 * sizeof(IconGroupEntry), "icon group 101 is cut short"))
        return;
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(group.data() + sizeof(IconGroupHeader));
    for (int i = 0; i < 4; ++i) {
        // A missing image gives an empty view and shows up as size 0 against the size its entry
        // declares.
        const std::string_view image = resourceBytes(MAKEINTRESOURCEW(entries[i].id), RT_ICON);
        checks.expectEqual(image.size(), size_t(entries[i].bytes), "bytes of image " + std::to_string(i + 1) + " of icon group 101");
    }
}

// Looks up one string in the given language block, for example
// \\StringFileInfo\\040904b0\\ProductName. The value found points into `info` and is copied out by
// the conversion; a failed lookup yields a marker that makes the comparison fail readably.
std::string versionString(const std::vector<char>& info, const std::wstring& block, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\" + block + L"\\" + name;
    if (!::VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
        return "<missing>";
    return WideToUtf8(static_cast<const wchar_t*>(value));
}

void checkVersion(Checks& checks)
{
    const std::wstring program = programPath();
    const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), nullptr);
    std::vector<char> info(size);
    // A size of 0 means there is no version resource, and the buffer is then not filled or read.
    if (!checks.expect(size > 0 && ::GetFileVersionInfoW(program.c_str(), 0, size, info.data()), "no version resource"))
        return;

    void* value = nullptr;
    UINT length = 0;
    // The root block holds the fixed numbers. Their absence does not end the check, because the
    // strings are stored separately and can still be compared.
    if (checks.expect(::VerQueryValueW(info.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO),
                      "no fixed version information")) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        checks.expectEqual(fixed->dwFileVersionMS, DWORD(KOVA_TEST_VERSION_MS), "the file version's high half");
        checks.expectEqual(fixed->dwFileVersionLS, DWORD(KOVA_TEST_VERSION_LS), "the file version's low half");
        checks.expectEqual(fixed->dwProductVersionMS, DWORD(KOVA_TEST_VERSION_MS), "the product version's high half");
        checks.expectEqual(fixed->dwProductVersionLS, DWORD(KOVA_TEST_VERSION_LS), "the product version's low half");
    }

    // The strings sit in the block of the language and code page the resource declares.
    if (!checks.expect(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4,
                       "no translation entry"))
        return;
    // Two words, the language and then the code page, which is why at least 4 bytes are required.
    // Only the first pair is used.
    const auto* translation = static_cast<const WORD*>(value);
    // Eight hex digits and the terminator: language 0x0409 with code page 0x04B0 gives "040904b0".
    // The leading zeros matter, as they are part of the block's name.
    wchar_t block[9];
    swprintf(block, 9, L"%04x%04x", translation[0], translation[1]);

    const struct {
        const wchar_t* name;
        const char* expected;
    } strings[] = {
        {L"ProductName", "Kova Messenger"},
        {L"FileDescription", "Kova Messenger"},
        {L"CompanyName", "com.tembrix"},
        {L"InternalName", "tembrix_chat_app"},
        {L"OriginalFilename", "tembrix_chat_app.exe"},
        {L"FileVersion", KOVA_TEST_VERSION_DISPLAY},
        {L"ProductVersion", KOVA_TEST_VERSION_DISPLAY},
    };
    for (const auto& string : strings)
        checks.expectEqual(versionString(info, block, string.name), std::string(string.expected),
                           "the version string " + WideToUtf8(string.name));
}

void checkManifest(Checks& checks)
{
    // As the loader read the manifest when the process started.
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
    SIZE_T written = 0;
    // The two values are compared only if the query succeeded; otherwise the zeroed structure
    // would be judged as if it had been read.
    if (checks.expect(::QueryActCtxW(0, nullptr, nullptr, RunlevelInformationInActivationContext, &runLevel,
                                     sizeof(runLevel), &written),
                      "the process's activation context has no run level")) {
        checks.expectEqual(int(runLevel.RunLevel), int(ACTCTX_RUN_LEVEL_AS_INVOKER), "the requested execution level");
        checks.expectEqual(runLevel.UiAccess, DWORD(0), "the UI access flag");
    }
    wchar_t awareness[64] = {};
    const bool read = ::QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                             L"dpiAwareness", awareness, 64, &written);
    // The whole setting is compared, so a list such as "PerMonitorV2, PerMonitor" would not pass.
    checks.expectEqual(read ? WideToUtf8(awareness) : std::string("<missing>"), std::string("PerMonitorV2"),
                       "the manifest's DPI awareness");

    // The manifest is searched as plain text, not parsed: the element must be written exactly like
    // this, quotes and spacing included. A missing manifest is an empty view and fails the same
    // way.
    const std::string_view manifest = resourceBytes(CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    checks.expect(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>") != std::string_view::npos,
                  "the manifest does not list Windows 10 and 11 as supported");
}

} // namespace

void runResourceCases(Checks& checks)
{
    checks.beginCase("resources: icon group 101 with four images");
    checkIconGroup(checks);
    checks.beginCase("resources: version numbers and strings");
    checkVersion(checks);
    checks.beginCase("resources: manifest runs as invoker, per-monitor DPI aware, Windows 10 and 11");
    checkManifest(checks);
}

} // namespace kova::host::wintest
