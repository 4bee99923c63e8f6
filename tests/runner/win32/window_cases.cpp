/*
 * Opens the host window in this process with a fake engine view, and checks it through Win32 calls
 * and the event lines the fake reports. The cases run as one sequence on one window, from creation
 * through resize, DPI change, focus and messages to destruction; a second platform object then
 * tries an engine that fails to start. Later cases rely on the window and on the event list the
 * earlier ones left, so their order matters.
 */
#include "window_cases.h"

#include "checks.h"
#include "driver_window.h"
#include "fake_engine_view.h"
#include "platform/host_identity.h"
#include "platform/win32/win32_host_platform.h"
#include "resources/resource.h"
#include "wait_for.h"
#include "window_probes.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kova::host::wintest {

namespace {

// Adjacent literals join and the L prefix makes the result wide, so the macro's text can be passed
// to the W functions.
constexpr wchar_t kClassName[] = L"" KOVA_HOST_WINDOW_CLASS;
constexpr wchar_t kTitle[] = L"" KOVA_HOST_WINDOW_TITLE;

struct Placement {
    // The key checkPlacement searches by. The other fields follow from the scale: at 144 DPI, 10 *
    // 144 / 96 = 15 and 1280 * 144 / 96 = 1920.
    unsigned dpi;
    LONG x, y, width, height;
};

// (10, 10) and 1280 x 720 in logical pixels, in physical pixels on the monitors tested.
constexpr Placement kPlacements[] = {
    {96, 10, 10, 1280, 720},
    {144, 15, 15, 1920, 1080},
};

// The native plugins of the Windows program, kind by kind, in their order.
const std::vector<std::string> kExpectedServices = {
    "connectivity", "emoji_picker", "file_selector", "push_service", "secure_storage",
    "webrtc", "native_engine_context", "audio_player", "desktop_notifier", "pdf_renderer",
    "permissions", "audio_recorder", "screen_info", "sqlite", "clipboard_drag_drop",
    "system_tray", "url_launcher", "web_view", "window_manager"};

// Position of the first equal line, or the size of the list when no line matches.
std::ptrdiff_t indexOf(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

void checkPlacement(Checks& checks, HWND window, unsigned expectedDpi)
{
    const unsigned dpi = ::GetDpiForWindow(window);
    // Wine takes the monitor's DPI from its LogPixels setting; without it the sizes below
    // would be checked against the wrong scale.
    if (!checks.expectEqual(dpi, expectedDpi, "the DPI the program sees for the window's monitor"))
        return;
    const auto placement = std::find_if(std::begin(kPlacements), std::end(kPlacements),
                                        [&](const Placement& p) { return p.dpi == expectedDpi; });
    // A DPI without a row in kPlacements is reported as a failure instead of being skipped, so
    // testing another scale needs a new row.
    if (!checks.expect(placement != std::end(kPlacements), "no placement known for " + std::to_string(expectedDpi) + " DPI"))
        return;
    RECT frame{};
    ::GetWindowRect(window, &frame);
    // RECT holds edges, not sizes: at 144 DPI this is 15, 15 to 1935, 1095.
    const RECT expected{placement->x, placement->y, placement->x + placement->width, placement->y + placement->height};
    checks.expectEqual(rectText(frame), rectText(expected), "the window's frame in physical pixels");
}

void checkIdentity(Checks& checks, HWND window)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    checks.expect(std::wstring(text) == kTitle, "the title is not \"Kova Messenger\"");
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    // The style is a combination of several bits. Comparing the masked value asks for all of them,
    // while other bits such as WS_VISIBLE may be set as well.
    checks.expect((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW, "the window is not an overlapped window");

    const HINSTANCE program = ::GetModuleHandleW(nullptr);
    checks.expectEqual(::GetClassLongPtrW(window, GCL_STYLE), ULONG_PTR(CS_HREDRAW | CS_VREDRAW), "the class styles");
    // LoadIconW hands out the same shared handle each time a resource is loaded, so comparing
    // handles is enough to tell that the class uses this icon.
    checks.expect(::GetClassLongPtrW(window, GCLP_HICON)
                      == reinterpret_cast<ULONG_PTR>(::LoadIconW(program, MAKEINTRESOURCEW(IDI_APP_ICON))),
                  "the class icon is not the program's icon 101");
    checks.expect(::GetClassLongPtrW(window, GCLP_HCURSOR)
                      == reinterpret_cast<ULONG_PTR>(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))),
                  "the class cursor is not the standard arrow");
    // With no class brush the default handling of WM_ERASEBKGND paints nothing over the client
    // area.
    checks.expectEqual(::GetClassLongPtrW(window, GCLP_HBRBACKGROUND), ULONG_PTR(0), "the class background brush");
}

} // namespace

void runWindowCases(Checks& checks, unsigned expectedDpi)
{
    const std::string atDpi = " at " + std::to_string(expectedDpi) + " DPI";
    // The view's callback keeps a reference to this list, so the list is declared before the view
    // and destroyed after it.
    std::vector<std::string> events;
    FakeEngineView view(EngineProject{}, [&events](const std::string& line) { events.push_back(line); });
    // Declared after the view, so at the end of the function it goes first and does not outlive
    // the view it was given.
    Win32HostPlatform platform;

    checks.beginCase("window: title, class, origin and size" + atDpi);
    const bool created = platform.createHostWindow(KOVA_HOST_WINDOW_TITLE, {kWindowOriginX, kWindowOriginY},
                                                   {kWindowWidth, kWindowHeight}, view);
    checks.expect(created, "the window could not be created");
    // The window is looked up by class and title, as another process would find it. Without a
    // handle the function ends, since the cases that follow work on this window.
    HWND window = ::FindWindowW(kClassName, kTitle);
    if (!checks.expect(window != nullptr, "no window of the host's class is titled \"Kova Messenger\""))
        return;
    checkPlacement(checks, window, expectedDpi);
    checkIdentity(checks, window);

    checks.beginCase("window: unseen until the engine has drawn its first frame" + atDpi);
    // Has to come before the waitFor below, which pumps messages and so lets the first frame come
    // in.
    checks.expect(!contains(events, "frame") && !isSeen(window), "the window can be seen before the first frame");
    checks.expect(waitFor([&] { return contains(events, "frame"); }), "the engine's view never drew a frame");
    checks.expect(isSeen(window), "the window is still unseen after the first frame");

    checks.beginCase("window: the engine's view fills the client area, also after a resize" + atDpi);
    RECT client{};
    ::GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. The
    // services case uses this line again to find the engine's creation among the events.
    const std::string engineCreated = "create " + std::to_string(client.right) + " " + std::to_string(client.bottom);
    checks.expect(contains(events, engineCreated), "the engine was not created at the client area's size " + rectText(client));
    HWND content = view.viewWindow();
    // GA_PARENT gives the real parent, where GetParent could also answer with an owner.
    checks.expect(::GetAncestor(content, GA_PARENT) == window, "the view is not a child of the window");
    checks.expect(fillsClientArea(content, window), "the view does not fill the client area");
    ::SetWindowPos(window, nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // No wait is needed: for a window of this thread, SetWindowPos has its size messages handled
    // before it returns.
    checks.expect(fillsClientArea(content, window), "the view does not follow a resize of the window");

    checks.beginCase("window: a DPI change moves and sizes it to the rectangle the system suggests" + atDpi);
    // What the system sends when the window is dragged onto a monitor of another DPI.
    const RECT suggested{40, 30, 40 + 1500, 30 + 900};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    ::GetWindowRect(window, &frame);
    // Scaling the current 900 x 640 from 96 to 120 DPI would give 1125 x 800, so a frame of 1500 x
    // 900 shows that the suggested rectangle was used and not a size worked out by the window.
    checks.expectEqual(rectText(frame), rectText(suggested), "the window's frame after the DPI change");
    checks.expect(fillsClientArea(content, window), "the view does not fill the client area after the DPI change");

    checks.beginCase("window: the keyboard focus is in the engine's view once shown, and again after activation");
    checks.expect(waitFor([&] { return ::GetFocus() == content; }), "the view does not have the focus once the window is shown");
    {
        // The block keeps the other window's object alive through both activations, so the host
        // window has to win the foreground back from it.
        DriverWindow other(L"Another program");
        checks.expect(other.bringForward(), "the window kept the foreground from another window that was activated");
        checks.expect(::GetActiveWindow() == other.handle() && ::GetFocus() != content,
                      "the window took the activation back from the other window");
        ::SetForegroundWindow(window);
        checks.expect(waitFor([&] { return ::GetForegroundWindow() == window && ::GetFocus() == content; }),
                      "the view does not have the focus after the window was activated again");
    }

    checks.beginCase("window: the 19 platform services, in order, between the engine's start and its root view");
    std::vector<std::string> services;
    for (const std::string& line : events) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. The 8 characters of "service " are then cut off.
        if (line.rfind("service ", 0) == 0)
            services.push_back(line.substr(8));
    }
    checks.expect(services == kExpectedServices, "the services offered differ from the 19 expected in order");
    const auto firstService = indexOf(events, "service " + kExpectedServices.front());
    const auto lastService = indexOf(events, "service " + kExpectedServices.back());
    // The list of services was compared in full above, so it is enough to place the first and the
    // last of them.
    checks.expect(indexOf(events, engineCreated) < firstService && lastService < indexOf(events, "run"),
                  "the services are not registered after the engine's creation and before its root view");

    checks.beginCase("window: the engine is offered each message first, and one it takes goes no further");
    // The fake is told to take WM_FONTCHANGE and answer 42; SendMessageW must then return 42,
    // which shows that the engine's answer reaches the sender.
    view.takeTopLevelMessage(WM_FONTCHANGE, 42);
    const LRESULT taken = ::SendMessageW(window, WM_FONTCHANGE, 0, 0);
    checks.expect(contains(events, "took " + std::to_string(WM_FONTCHANGE)), "the engine was not offered the message");
    checks.expectEqual(taken, LRESULT(42), "the result of a message the engine took");
    // The event list has not been cleared since the start, so a "fonts" line from any earlier
    // moment would fail this check too.
    checks.expect(!contains(events, "fonts"), "a message the engine took was handled by the window too");
    // Ends the taking. The next case sends the same message and needs it to get through to the
    // window's own handling.
    view.takeTopLevelMessage(std::nullopt);

    checks.beginCase("window: a change of the installed fonts reaches the engine");
    ::SendMessageW(window, WM_FONTCHANGE, 0, 0);
    checks.expect(contains(events, "fonts"), "the engine was not asked to reload the fonts");

    checks.beginCase("window: its destruction releases the engine and ends the message loop with 0");
    ::DestroyWindow(window);
    checks.expect(contains(events, "destroy"), "the engine was not released");
    MSG quit{};
    // The filter looks for WM_QUIT alone, and PM_REMOVE takes it off the queue so that it is not
    // left for the next reader of this thread's messages.
    const bool quitPosted = ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    checks.expect(quitPosted && quit.wParam == 0, "no quit message with exit code 0 was posted");
    // The window itself is already destroyed here; the class is looked up only after this call has
    // let go of the window object.
    platform.destroyHostWindow();
    WNDCLASSEXW registered{};
    // The call expects its structure's size here. Without it a failure would not prove that the
    // class is gone.
    registered.cbSize = sizeof(registered);
    checks.expect(!::GetClassInfoExW(::GetModuleHandleW(nullptr), kClassName, &registered),
                  "the window class is still registered once no window object is left");

    checks.beginCase("window: an engine that cannot start fails the creation, nothing shown");
    // The service lines of the first engine would otherwise fail the check that this one is
    // offered none.
    events.clear();
    FakeEngineView failing(EngineProject{}, [&events](const std::string& line) { events.push_back(line); });
    failing.failCreate();
    Win32HostPlatform failingPlatform;
    checks.expect(!failingPlatform.createHostWindow(KOVA_HOST_WINDOW_TITLE, {kWindowOriginX, kWindowOriginY},
                                                    {kWindowWidth, kWindowHeight}, failing),
                  "the creation succeeded");
    HWND hidden = ::FindWindowW(kClassName, kTitle);
    // Two outcomes pass: no window at all, or one that stayed hidden and is removed by
    // destroyHostWindow below.
    checks.expect(!hidden || !::IsWindowVisible(hidden), "a window was shown");
    checks.expect(!contains(events, "service " + kExpectedServices.front()), "services were registered on no engine");
    failingPlatform.destroyHostWindow();
    checks.expect(!::FindWindowW(kClassName, kTitle), "the window outlived its object");
}

} // namespace kova::host::wintest
