/*
 * Starts real copies of the program and checks what a second start does: end with 1, and bring the
 * running window forward if there is one. The order of the cases matters. In the first two this
 * process holds the guard itself; then `first` runs as the real first instance and serves the
 * following cases until closeWindow ends it, after which its report is examined. The last case
 * occupies the guard's name with another kind of object. Window states are awaited by polling, as
 * they change in another process or at its request.
 */
#include "second_start_cases.h"

#include "checks.h"
#include "driver_window.h"
#include "host_process.h"
#include "platform/host_identity.h"
#include "platform/win32/win32_host_platform.h"
#include "wait_for.h"
#include "window_probes.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kova::host::wintest {

namespace {

// The empty wide literal joins with the narrow one from the macro and makes the whole string wide.
constexpr wchar_t kClassName[] = L"" KOVA_HOST_WINDOW_CLASS;
constexpr wchar_t kTitle[] = L"" KOVA_HOST_WINDOW_TITLE;

// The program's guard, held by this process as a running first instance would hold it.
class HeldGuard {
public:
    HeldGuard()
        : mutex_(::CreateMutexW(nullptr, TRUE, L"" KOVA_HOST_MUTEX_NAME))
        , fresh_(mutex_ && ::GetLastError() != ERROR_ALREADY_EXISTS)
    {
    }
    ~HeldGuard()
    {
        // The mutex disappears with its last handle, so the next start can create it anew once
        // this object is gone.
        if (mutex_) {
            ::ReleaseMutex(mutex_);
            ::CloseHandle(mutex_);
        }
    }
    // A copy would release and close the same handle a second time.
    HeldGuard(const HeldGuard&) = delete;
    HeldGuard& operator=(const HeldGuard&) = delete;

    /// This process created it: nobody else held it.
    bool fresh() const { return fresh_; }

private:
    // Members are initialised in this order, and fresh_ needs it: it reads mutex_ and the last
    // error that CreateMutexW has just set. With the two swapped it would test a handle that is
    // not yet set.
    HANDLE mutex_;
    bool fresh_;
};

// The report's line that starts with `start` ("<none>" when there is none).
std::string reportLineStartingWith(const std::vector<std::string>& report, const std::string& start)
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    const auto line = std::find_if(report.begin(), report.end(),
                                   [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    return line == report.end() ? "<none>" : *line;
}

// A minimised window still counts as visible to IsWindowVisible, so it has to be ruled out
// separately.
bool isForwardAndShown(HWND window)
{
    return ::IsWindowVisible(window) && !::IsIconic(window) && ::GetForegroundWindow() == window;
}

// Starts the program a second time; it must end with 1 without making a window of its own.
void startSecondInstance(Checks& checks, const std::wstring& workDir, const std::wstring& name, bool quiet = false)
{
    // The name must differ between cases, as the report and output files are called after it.
    HostProcess second(workDir, name);
    if (!checks.expect(second.start(), "the second start did not start"))
        return;
    const auto exitCode = second.waitForExit();
    // An empty optional, from a timeout, is unequal to 1 and fails as well.
    checks.expect(exitCode == 1u, "the second start did not end with 1");
    const auto report = second.report();
    // The count is written on the way out of the host role, so the line also shows that the
    // process got that far and was not cut off earlier.
    checks.expect(std::find(report.begin(), report.end(), "windows created 0") != report.end(),
                  "the second start created a window or did not end through its entry");
    if (quiet)
        checks.expectEqual(second.output(), std::string(), "what the second start wrote");
}

} // namespace

void runSecondStartCases(Checks& checks, const std::wstring& workDir)
{
    // Lives through all cases as the window that takes the foreground. Its title differs from the
    // host's, so a search by title passes it over.
    DriverWindow other(L"Another program");

    checks.beginCase("second start: with no window found it exits 1 quietly");
    {
        // With the guard held, the second start takes itself for a second instance although no
        // host window exists.
        HeldGuard guard;
        checks.expect(guard.fresh(), "precondition: another process already holds the guard");
        startSecondInstance(checks, workDir, L"second-no-window", true);
    }

    checks.beginCase("second start: finds the window by its title alone when none has the host's class");
    {
        HeldGuard guard;
        // Has the host's title but the driver's own class, so only a search by title can find it.
        // It starts minimised, so the second start must restore it as well as raise it.
        DriverWindow titled(kTitle);
        ::ShowWindow(titled.handle(), SW_SHOWMINIMIZED);
        checks.expect(other.bringForward(), "precondition: another window could not take the foreground");
        startSecondInstance(checks, workDir, L"second-title-only");
        checks.expect(waitFor([&] { return isForwardAndShown(titled.handle()); }),
                      "the window titled \"Kova Messenger\" was not restored and brought forward");
    }

    // Created after the block above has released the guard; otherwise this start would end as a
    // second instance. It is declared at function level because the cases down to its closing
    // share it.
    HostProcess first(workDir, L"first");
    checks.beginCase("first start: opens its window and shows it after the first frame");
    const bool running = checks.expect(first.start(), "the first start did not start")
        && checks.expect(first.waitForReportLine("frame"), "the first start never drew a frame");
    HWND window = running ? ::FindWindowW(kClassName, kTitle) : nullptr;
    // The cases that follow all need this window, so the run ends here without it; the destructor
    // of `first` then stops the process.
    if (!checks.expect(window && ::IsWindowVisible(window), "no visible window of the first start"))
        return;

    checks.beginCase("second start: restores the running window when it is minimised, brings it forward");
    ::ShowWindow(window, SW_MINIMIZE);
    checks.expect(waitFor([&] { return ::IsIconic(window) != FALSE; }), "precondition: the window did not minimise");
    // Taking the foreground away first makes sure the window can be forward afterwards only
    // because something raised it again.
    checks.expect(other.bringForward(), "precondition: another window could not take the foreground");
    startSecondInstance(checks, workDir, L"second-minimised");
    checks.expect(waitFor([&] { return isForwardAndShown(window); }), "the window was not restored and brought forward");

    checks.beginCase("second start: shows the running window when it is hidden, brings it forward");
    ::ShowWindow(window, SW_HIDE);
    checks.expect(waitFor([&] { return !::IsWindowVisible(window); }), "precondition: the window did not hide");
    checks.expect(other.bringForward(), "precondition: another window could not take the foreground");
    startSecondInstance(checks, workDir, L"second-hidden");
    checks.expect(waitFor([&] { return isForwardAndShown(window); }), "the window was not shown and brought forward");

    checks.beginCase("second start: brings the running window from behind another to the top");
    // Being in front is not enough here: the other window must really lie above the running one,
    // or the later stacking check would prove nothing.
    checks.expect(other.cover(window), "precondition: another window could not cover the running one");
    startSecondInstance(checks, workDir, L"second-covered");
    checks.expect(waitFor([&] { return isForwardAndShown(window) && isAbove(window, other.handle()); }),
                  "the window was not brought to the top as the foreground window");

    checks.beginCase("second start: prefers the host's class to another window with the same title");
    {
        DriverWindow sameTitle(kTitle);
        ::ShowWindow(window, SW_MINIMIZE);
        checks.expect(waitFor([&] { return ::IsIconic(window) != FALSE; }), "precondition: the window did not minimise");
        // Confirms that a search by title alone would return the wrong window, so the case can
        // pass only if the class is looked at first.
        checks.expect(sameTitle.cover(window) && ::FindWindowW(nullptr, kTitle) == sameTitle.handle(),
                      "precondition: the other window titled \"Kova Messenger\" is not the first found by title");
        startSecondInstance(checks, workDir, L"second-same-title");
        checks.expect(waitFor([&] { return isForwardAndShown(window); }),
                      "the host's window was not restored and brought forward");
    }

    checks.beginCase("first start: ends with 0 when its window is destroyed, and frees the guard");
    // closeWindow returns once the process has ended, so the guard can be tested straight
    // afterwards without polling.
    checks.expect(first.closeWindow() == 0u, "the first start did not end with 0 once its window was closed");
    {
        HeldGuard guard;
        checks.expect(guard.fresh(), "the guard is still held after the first start ended");
    }

    checks.beginCase("first start: its UI thread is a single-threaded COM apartment from the window's start to the end");
    // Read only after the process has ended, because the "apartment at end" line is written once
    // the window is gone.
    const auto firstReport = first.report();
    // Each prefix ends in a space, so adding the kind gives the full line, such as "apartment at
    // start single-threaded". On a failure the prefix alone finds the line that was written
    // instead.
    for (const char* moment : {"apartment at start ", "apartment at end "}) {
        checks.expect(std::find(firstReport.begin(), firstReport.end(), moment + std::string("single-threaded"))
                          != firstReport.end(),
                      "not single-threaded: " + reportLineStartingWith(firstReport, moment));
    }

    checks.beginCase("first start: runs as the first instance, unguarded, when the guard's name is another object's");
    {
        // Another kind of object of the session took the name: the guard cannot be made.
        const HANDLE squatter = ::CreateEventW(nullptr, TRUE, FALSE, L"" KOVA_HOST_MUTEX_NAME);
        // Events and mutexes share one namespace, so CreateMutexW fails while an event has the
        // name, rather than opening an existing mutex.
        checks.expect(squatter != nullptr, "precondition: no event could take the guard's name");
        Win32HostPlatform probe;
        // The probe checks the status directly in this process. The host started next shows what
        // follows from it: start-up stops only for AlreadyRunning, so an unguarded start goes on
        // to open its window.
        checks.expect(probe.acquireSingleInstance() == InstanceStatus::Unguarded,
                      "the guard is not reported as unavailable");
        HostProcess unguarded(workDir, L"unguarded");
        checks.expect(unguarded.start() && unguarded.waitForReportLine("frame"),
                      "the start did not open its window and draw a frame");
        HWND shown = ::FindWindowW(kClassName, kTitle);
        checks.expect(shown && ::IsWindowVisible(shown), "no visible window of the unguarded start");
        checks.expect(unguarded.closeWindow() == 0u, "the unguarded start did not end with 0 once its window was closed");
        // Closed last, as the name has to stay taken until the unguarded host has ended.
        if (squatter)
            ::CloseHandle(squatter);
    }
}

} // namespace kova::host::wintest
