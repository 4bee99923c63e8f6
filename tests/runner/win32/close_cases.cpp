/*
 * Takes one real host window, with a fake engine view in it, through hiding, showing, minimising,
 * restoring, coming forward and closing. The cases build on each other: each starts from the state
 * the one before it left, so their order matters, and the last one destroys the window. What the
 * view reports is collected as lines of text, which the checks search next to the state of the
 * window itself.
 */
#include "close_cases.h"

#include "checks.h"
#include "driver_window.h"
#include "fake_engine_view.h"
#include "platform/host_identity.h"
#include "platform/win32/win32_host_platform.h"
#include "wait_for.h"
#include "window_probes.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kova::host::wintest {

void runCloseCases(Checks& checks)
{
    // Declared before the view, whose callback holds it by reference, so it outlives the view.
    std::vector<std::string> events;
    FakeEngineView view(EngineProject{}, [&events](const std::string& line) { events.push_back(line); });
    Win32HostPlatform platform;
    const bool created = platform.createHostWindow(KOVA_HOST_WINDOW_TITLE, {kWindowOriginX, kWindowOriginY},
                                                   {kWindowWidth, kWindowHeight}, view);
    // The empty wide literal joins with the macro's text and makes the whole a wide string, as
    // FindWindowW needs.
    HWND window = ::FindWindowW(L"" KOVA_HOST_WINDOW_CLASS, L"" KOVA_HOST_WINDOW_TITLE);
    HWND content = view.viewWindow();

    checks.beginCase("close: with the application's close guard on, the close button only hides the window");
    // Leaves the whole function, not just this case, since every later case needs the visible
    // window.
    if (!checks.expect(created && window, "precondition: the window could not be created")
        || !checks.expect(waitFor([&] { return isSeen(window); }), "precondition: the window was never shown"))
        return;
    view.guardClose(true);
    // The window belongs to this thread, so SendMessageW returns only after the close message has
    // been handled, and the checks below need no waiting.
    const LRESULT answer = ::SendMessageW(window, WM_CLOSE, 0, 0);
    checks.expect(contains(events, "kept close"), "the engine was not offered the close message");
    checks.expectEqual(answer, LRESULT(0), "the answer to the close message");
    checks.expect(::IsWindow(window) && !contains(events, "destroy"), "the window and the engine in it did not stay");
    checks.expect(!::IsWindowVisible(window), "the window is still shown");
    WPARAM exitCode = 0;
    checks.expect(!takeQuitMessage(exitCode), "the message loop was asked to end");

    checks.beginCase("close: the application showing its window again shows it, the keyboard focus in the view");
    view.showView();
    checks.expect(waitFor([&] { return isSeen(window) && ::IsWindowVisible(content) && ::GetFocus() == content; }),
                  "the window is not seen again with the focus in the engine's view");

    checks.beginCase("close: the application minimising its window (no tray to hide in) minimises the window");
    view.minimizeView();
    checks.expect(waitFor([&] { return ::IsIconic(window) != FALSE; }), "the window is not minimised");

    {
        // Takes the foreground away, so that restoring and bringing forward have something to win
        // it back from. It lives only in this block and is gone before the window is closed.
        DriverWindow other(L"Another program");
        checks.beginCase("close: the application restoring its window restores it");
        if (checks.expect(other.bringForward(), "precondition: another window could not take the foreground")) {
            view.restoreView();
            checks.expect(waitFor([&] { return isSeen(window) && !::IsIconic(window); }), "the window is not restored");
        }

        checks.beginCase("close: the application bringing its window forward makes it the foreground window, the focus in the view");
        if (checks.expect(other.cover(window),
                          "precondition: another window could not cover the window")) {
            view.bringViewForward();
            // All three are needed: the foreground window need not have the focus in the view, and
            // being on top does not make a window the foreground one.
            checks.expect(waitFor([&] {
                              return ::GetForegroundWindow() == window && isAbove(window, other.handle())
                                  && ::GetFocus() == content;
                          }),
                          "the window is not the foreground window on top with the focus in the engine's view");
        }
    }

    checks.beginCase("close: with the close guard off, the close button closes the window and ends the loop with 0");
    view.guardClose(false);
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    checks.expect(!::IsWindow(window), "the window still exists");
    checks.expect(contains(events, "destroy"), "the engine was not released");
    // exitCode is looked at only if a quit message was found; otherwise it would still hold the 0
    // it started with and seem right.
    checks.expect(takeQuitMessage(exitCode) && exitCode == 0, "no quit message with exit code 0 was posted");
    platform.destroyHostWindow();
}

} // namespace kova::host::wintest
