/*
 * Stands in for the engine with a plain window and passes a line to the sink for the calls the
 * tests look at. create makes the window hidden, embedInto turns it into a child of the host
 * window and remembers the top-level window, and a paint then leads through a posted message to
 * the next-frame callback. The window finds its object through its user data, set while it is
 * being created. The view controls forward to the top-level window, and do nothing to it before
 * embedInto has supplied one.
 */
#include "fake_engine_view.h"

#include "test_files.h"

namespace kova::host::wintest {

namespace {

constexpr wchar_t kViewClassName[] = L"KovaTestEngineView";
// Posted after a paint: the frame is then drawn and on screen.
constexpr UINT kFrameShownMessage = WM_APP + 1;

void registerViewClass(WNDPROC procedure)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kViewClassName;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&windowClass); // fails harmlessly when already registered
}

} // namespace

FakeEngineView::FakeEngineView(EngineProject project, Sink sink)
    : project_(std::move(project))
    , sink_(std::move(sink))
{
}

FakeEngineView::~FakeEngineView()
{
    if (window_)
        ::DestroyWindow(window_);
}

bool FakeEngineView::create(int width, int height)
{
    sink_("create " + std::to_string(width) + " " + std::to_string(height));
    sink_("assets " + hexOf(project_.assetsDir));
    sink_("icu " + (project_.icuDataFile ? hexOf(*project_.icuDataFile) : std::string("none")));
    sink_("module " + hexOf(project_.modulePath));
    // The count comes first, then one line per argument: two arguments give "arguments 2" and two
    // "argument" lines. Hex keeps a line break inside an argument from splitting its line.
    sink_("arguments " + std::to_string(project_.arguments.size()));
    for (const std::string& argument : project_.arguments)
        sink_("argument " + hexOf(argument));
    // Checked after the project is reported, so a failing create still shows what the engine was
    // given.
    if (failCreate_)
        return false;
    registerViewClass(&FakeEngineView::WindowProc);
    // Without WS_VISIBLE the popup stays hidden until it is embedded. The last parameter carries
    // this object to WM_NCCREATE.
    window_ = ::CreateWindowExW(0, kViewClassName, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    return window_ != nullptr;
}

bool FakeEngineView::registerService(std::string_view name)
{
    sink_("service " + std::string(name));
    return true;
}

bool FakeEngineView::run()
{
    sink_("run");
    return true;
}

std::uintptr_t FakeEngineView::nativeWindow()
{
    return reinterpret_cast<std::uintptr_t>(window_);
}

// The top-level window is borrowed and must outlive its use here. It is stored even when there is
// no view window. WS_CHILD replaces the popup style before SetParent, which does not change the
// style itself, and SW_SHOWNA shows the view without activating it.
void FakeEngineView::embedInto(std::uintptr_t parent, TopLevelWindow& topLevel)
{
    sink_("embed");
    topLevel_ = &topLevel;
    if (!window_)
        return;
    // What an engine does to put its view into a host window: a visible child of it.
    ::SetWindowLongPtrW(window_, GWL_STYLE, WS_CHILD | WS_CLIPSIBLINGS);
    ::SetParent(window_, reinterpret_cast<HWND>(parent));
    ::ShowWindow(window_, SW_SHOWNA);
}

void FakeEngineView::setNextFrameCallback(std::function<void()> callback)
{
    nextFrame_ = std::move(callback);
}

// Invalidating leads to WM_PAINT, which also sets off the frame callback if one is waiting.
void FakeEngineView::forceRedraw()
{
    sink_("redraw");
    if (window_)
        ::InvalidateRect(window_, nullptr, TRUE);
}

void FakeEngineView::reloadSystemFonts()
{
    sink_("fonts");
}

std::optional<std::intptr_t> FakeEngineView::handleTopLevelMessage(std::uintptr_t, unsigned message, std::uintptr_t,
                                                                   std::intptr_t)
{
    // The guard comes before the chosen message, so it wins when both apply to WM_CLOSE.
    if (message == WM_CLOSE && closeGuarded_) {
        sink_("kept close");
        hideView();
        return 0;
    }
    // An empty result means the message was not taken; a present one is an answer, even when it is
    // 0.
    if (!takenMessage_ || message != *takenMessage_)
        return std::nullopt;
    sink_("took " + std::to_string(message));
    return takenResult_;
}

void FakeEngineView::hideView()
{
    if (window_)
        ::ShowWindow(window_, SW_HIDE);
    if (topLevel_)
        topLevel_->hideTopLevel();
}

void FakeEngineView::showView()
{
    if (window_)
        ::ShowWindow(window_, SW_SHOWNA);
    if (topLevel_)
        topLevel_->showTopLevel();
}

void FakeEngineView::minimizeView()
{
    if (topLevel_)
        topLevel_->minimizeTopLevel();
}

void FakeEngineView::restoreView()
{
    if (topLevel_)
        topLevel_->restoreTopLevel();
}

void FakeEngineView::bringViewForward()
{
    if (topLevel_)
        topLevel_->bringTopLevelForward();
}

void FakeEngineView::destroy()
{
    sink_("destroy");
    if (window_) {
        // The member is cleared before the window goes, so neither the destructor nor another
        // destroy() call destroys the same handle twice.
        HWND window = window_;
        window_ = nullptr;
        ::DestroyWindow(window);
    }
}

LRESULT CALLBACK FakeEngineView::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that arrive before WM_NCCREATE; those go to DefWindowProcW.
    auto* self = reinterpret_cast<FakeEngineView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_PAINT) {
        // BeginPaint validates the dirty region; without it WM_PAINT would keep coming back.
        PAINTSTRUCT paint;
        ::BeginPaint(window, &paint);
        ::FillRect(paint.hdc, &paint.rcPaint, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        ::EndPaint(window, &paint);
        self->onPainted();
        return 0;
    }
    if (self && message == kFrameShownMessage) {
        self->onFrameShown();
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

// Several paints can post several messages before the first is handled; onFrameShown ignores those
// that find no callback.
void FakeEngineView::onPainted()
{
    if (nextFrame_)
        ::PostMessageW(window_, kFrameShownMessage, 0, 0);
}

void FakeEngineView::onFrameShown()
{
    if (!nextFrame_)
        return;
    sink_("frame");
    // The callback is moved out and the member cleared before the call, so that a callback which
    // sets its successor does not have it wiped afterwards. A moved-from std::function has no
    // guaranteed state, hence the explicit reset.
    const auto callback = std::move(nextFrame_);
    nextFrame_ = nullptr;
    callback();
}

} // namespace kova::host::wintest
