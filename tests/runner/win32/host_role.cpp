/*
 * Carries the program through start-up, message loop and shutdown on the Win32 platform layer,
 * with the fake engine in place of the real one, and writes what happens to the report. A hook
 * installed before the platform object is made counts top-level windows, and each return passes
 * through finish, which removes the hook and reports the count. After the loop the window goes
 * first, then the UI thread's set-up, then the single-instance guard.
 */
#include "host_role.h"

#include "engine_project.h"
#include "fake_engine_view.h"
#include "platform/host_identity.h"
#include "platform/win32/win32_host_platform.h"
#include "platform/win32/win32_text.h"
#include "test_files.h"

#include <windows.h>

#include <objbase.h>

namespace kova::host::wintest {

namespace {

// A global, because a hook procedure receives no pointer of its caller's.
int topLevelWindowsCreated = 0;

LRESULT CALLBACK countTopLevelWindows(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_CREATEWND) {
        const auto* creation = reinterpret_cast<const CBT_CREATEWNDW*>(lparam);
        // Child windows and owned popups name a parent here and are not counted. The fake engine's
        // view is counted, as it is created without one and embedded later.
        if (!creation->lpcs->hwndParent)
            ++topLevelWindowsCreated;
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

// The COM apartment of this thread: "single-threaded", "multi-threaded" or "none".
std::string apartmentOfThisThread()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    // The qualifier is not used, but the call requires somewhere to put it.
    const HRESULT result = ::CoGetApartmentType(&type, &qualifier);
    if (result == CO_E_NOTINITIALIZED)
        return "none";
    if (FAILED(result))
        return "unknown";
    // The first single-threaded apartment of a process is reported as the main one, so both values
    // mean the same here.
    if (type == APTTYPE_STA || type == APTTYPE_MAINSTA)
        return "single-threaded";
    return type == APTTYPE_MTA ? "multi-threaded" : "other";
}

std::string programDir()
{
    std::wstring dir = programPath();
    // Cuts at the last backslash and drops it: C:\\x\\app.exe becomes C:\\x.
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
    // Leaves before createHostWindow and the engine view, which is why a second start can report
    // "windows created 0".
    if (platform.acquireSingleInstance() == InstanceStatus::AlreadyRunning) {
        platform.activateRunningInstance();
        return finish(1);
    }
    platform.attachConsole();
    platform.initializeUiThread();

    EngineProject project = buildEngineProject(programDir(), platform);
    project.arguments = platform.commandLineArguments();
    // Declared after the platform, so it is destroyed before it.
    FakeEngineView view(std::move(project), report);
    if (!platform.createHostWindow(KOVA_HOST_WINDOW_TITLE, {kWindowOriginX, kWindowOriginY},
                                   {kWindowWidth, kWindowHeight}, view)) {
        platform.destroyHostWindow();
        return finish(1);
    }
    report("apartment at start " + apartmentOfThisThread());

    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    platform.destroyHostWindow();
    // Read before releaseUiThread, so that it shows the apartment as the window's end left it.
    report("apartment at end " + apartmentOfThisThread());
    platform.releaseUiThread();
    platform.releaseSingleInstance();
    return finish(0);
}

} // namespace kova::host::wintest
