// The Win32 host layer's test program, run under Wine by tests/runner/run_win32_host_tests.sh.
//
//   win32_host_tests.exe [--dpi <n>] [resources] [window] [close] [engine-project] [arguments] [second-start]
//
// runs the named groups of cases (all when none is named) and prints one line per case and
// a summary; exit code 0 when every case passed. --dpi is the monitor DPI the window cases
// expect (96 unless given). The program also starts copies of itself in the host role
// (KOVA_WIN32_TEST_ROLE=host), which behave as the host program with a fake engine.

#include "argument_cases.h"
#include "checks.h"
#include "close_cases.h"
#include "engine_project_cases.h"
#include "host_role.h"
#include "resource_cases.h"
#include "second_start_cases.h"
#include "window_cases.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kova::host::wintest;

namespace {

std::wstring environmentValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// A folder of this run for the reports of the copies it starts.
std::wstring makeWorkDir()
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring dir = std::wstring(temp) + L"kova-win32-host-tests-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    if (environmentValue(L"KOVA_WIN32_TEST_ROLE") == L"host")
        return runHostRole(environmentValue(L"KOVA_WIN32_TEST_REPORT"));

    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    unsigned dpi = 96;
    std::vector<std::wstring> groups;
    for (int i = 1; i < argc; ++i) {
        if (std::wstring(argv[i]) == L"--dpi" && i + 1 < argc)
            dpi = static_cast<unsigned>(std::stoul(argv[++i]));
        else
            groups.emplace_back(argv[i]);
    }
    ::LocalFree(argv);
    const auto wanted = [&groups](const wchar_t* group) {
        return groups.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
    };

    Checks checks;
    const std::wstring workDir = makeWorkDir();
    if (wanted(L"resources"))
        runResourceCases(checks);
    if (wanted(L"window"))
        runWindowCases(checks, dpi);
    if (wanted(L"close"))
        runCloseCases(checks);
    if (wanted(L"engine-project"))
        runEngineProjectCases(checks, workDir);
    if (wanted(L"arguments"))
        runArgumentCases(checks, workDir);
    if (wanted(L"second-start"))
        runSecondStartCases(checks, workDir);
    return checks.finish();
}
