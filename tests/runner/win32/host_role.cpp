#include "host_role.h"

#include "engine_project.h"
#include "fake_engine_view.h"
#include "platform/host_identity.h"
#include "platform/win32/win32_host_platform.h"
#include "platform/win32/win32_text.h"
#include "test_files.h"

#include <windows.h>

namespace kova::host::wintest {

namespace {

int topLevelWindowsCreated = 0;

LRESULT CALLBACK countTopLevelWindows(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_CREATEWND) {
        const auto* creation = reinterpret_cast<const CBT_CREATEWNDW*>(lparam);
        if (!creation->lpcs->hwndParent)
            ++topLevelWindowsCreated;
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

std::string programDir()
{
    std::wstring dir = programPath();
    dir.resize(dir.find_last_of(L'\\'));
    return WideToUtf8(dir.c_str());
}

} // namespace

int runHostRole(const std::wstring& reportPath)
{
    const auto report = [&reportPath](const std::string& line) { appendReportLine(reportPath, line); };
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, countTopLevelWindows, nullptr, ::GetCurrentThreadId());
    const auto finish = [&](int exitCode) {
        ::UnhookWindowsHookEx(hook);
        report("windows created " + std::to_string(topLevelWindowsCreated));
        return exitCode;
    };

    Win32HostPlatform platform;
    if (platform.acquireSingleInstance() == InstanceStatus::AlreadyRunning) {
        platform.activateRunningInstance();
        return finish(1);
    }
    platform.attachConsole();
    platform.initializeUiThread();

    EngineProject project = buildEngineProject(programDir(), platform);
    project.arguments = platform.commandLineArguments();
    FakeEngineView view(std::move(project), report);
    if (!platform.createHostWindow(KOVA_HOST_WINDOW_TITLE, {kWindowOriginX, kWindowOriginY},
                                   {kWindowWidth, kWindowHeight}, view)) {
        platform.destroyHostWindow();
        return finish(1);
    }

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    platform.destroyHostWindow();
    platform.releaseUiThread();
    platform.releaseSingleInstance();
    return finish(0);
}

} // namespace kova::host::wintest
