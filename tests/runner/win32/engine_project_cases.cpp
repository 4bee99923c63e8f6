/*
 * Copies the program into two folders, one with a plain name and one mixing several scripts,
 * starts each copy in the host role, and compares the paths it reports with the "data" folder
 * beside that copy. Paths are compared as hex, on both sides made from the UTF-8 form.
 */
#include "engine_project_cases.h"

#include "checks.h"
#include "host_process.h"
#include "platform/win32/win32_text.h"
#include "test_files.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace kova::host::wintest {

namespace {

// Matches whole lines, so a reported path that merely begins with the expected one does not count.
bool reports(const std::vector<std::string>& report, const std::string& line)
{
    return std::find(report.begin(), report.end(), line) != report.end();
}

} // namespace

void runEngineProjectCases(Checks& checks, const std::wstring& workDir)
{
    // A folder name outside ASCII and outside any one ANSI code page, as a user's profile
    // folder may well be.
    const struct {
        const char* name;
        std::wstring folder;
    } cases[] = {
        {"engine project: in \"data\" beside the program", workDir + L"\\Kova"},
        {"engine project: in \"data\" beside a program whose folder name is not ASCII",
         workDir + L"\\Jo\u00e3o \u041a\u043e\u0432\u0430 \U0001F600"},
    };
    int run = 0;
    for (const auto& testCase : cases) {
        checks.beginCase(testCase.name);
        const std::wstring program = testCase.folder + L"\\tembrix_chat_app.exe";
        // CreateDirectoryW fails on an existing folder and TRUE forbids overwriting, so the case
        // needs a work folder without leftovers.
        if (!checks.expect(::CreateDirectoryW(testCase.folder.c_str(), nullptr)
                               && ::CopyFileW(programPath().c_str(), program.c_str(), TRUE),
                           "precondition: the program could not be copied to its folder"))
            continue;
        HostProcess host(workDir, L"engine-project-" + std::to_wstring(++run), program);
        // The fake engine reports its project in create(), before any "frame" line, so the paths
        // are in the report by now.
        if (!checks.expect(host.start() && host.waitForReportLine("frame"), "the program did not show its window"))
            continue;
        const std::string data = WideToUtf8(testCase.folder.c_str()) + "\\data";
        const auto report = host.report();
        checks.expect(reports(report, "assets " + hexOf(data)), "the asset folder is not " + data);
        checks.expect(reports(report, "icu " + hexOf(data + "\\icudtl.dat")), "the ICU data file is not in " + data);
        checks.expect(reports(report, "module " + hexOf(data + "\\app.so")), "the application module is not in " + data);
        // An empty result, from a missing window or a timeout, is unequal to 0 and fails too.
        checks.expect(host.closeWindow() == 0u, "the program did not end with 0 once its window was closed");
    }
}

} // namespace kova::host::wintest
