#pragma once

// The engine behind the embedding interface, faked for the Win32 layer's tests: it reports
// every call as one line, makes a plain child window as the engine's view, and calls the
// next-frame callback once that window has painted.

#include "engine_project.h"
#include "platform/engine_view.h"
#include "platform/top_level_window.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace kova::host::wintest {

class FakeEngineView final : public EngineView {
public:
    using Sink = std::function<void(const std::string& line)>;

    /// Lines: "create <width> <height>", the project's "assets <hex>", "icu <hex>" (or
    /// "icu none"), "module <hex>", "arguments <count>", "argument <hex>" (hex: of the UTF-8
    /// bytes), "service <name>", "run", "embed", "redraw", "frame", "fonts", "took <message>",
    /// "kept close", "destroy".
    FakeEngineView(EngineProject project, Sink sink);
    ~FakeEngineView() override;

    /// Makes create() fail, as an engine that cannot start.
    void failCreate() { failCreate_ = true; }
    /// Makes the engine take `message` of the top-level window itself, answering `result`
    /// (reported as "took <message>"); none: it takes no message.
    void takeTopLevelMessage(std::optional<UINT> message, LRESULT result = 0)
    {
        takenMessage_ = message;
        takenResult_ = result;
    }

    /// Sets the application's close guard: with it on, the engine refuses the top-level
    /// window's close message (reported as "kept close", answered 0) and hides its view,
    /// as the application does with its window when the close button is clicked.
    void guardClose(bool on) { closeGuarded_ = on; }
    /// Shows the view again, as the application shows its window.
    void showView();
    /// What the application does to its window that reaches the top-level window: minimises
    /// it, restores it, brings it forward.
    void minimizeView();
    void restoreView();
    void bringViewForward();

    bool create(int width, int height) override;
    bool registerService(std::string_view name) override;
    bool run() override;
    std::uintptr_t nativeWindow() override;
    void* toolkitWindow() override { return nullptr; }
    void embedInto(std::uintptr_t parent, TopLevelWindow& topLevel) override;
    void setNextFrameCallback(std::function<void()> callback) override;
    void forceRedraw() override;
    void reloadSystemFonts() override;
    void destroy() override;
    std::optional<std::intptr_t> handleTopLevelMessage(std::uintptr_t window, unsigned message, std::uintptr_t wparam,
                                                       std::intptr_t lparam) override;

    HWND viewWindow() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    void onPainted();
    void onFrameShown();
    void hideView();

    EngineProject project_;
    Sink sink_;
    bool failCreate_ = false;
    std::optional<UINT> takenMessage_;
    LRESULT takenResult_ = 0;
    bool closeGuarded_ = false;
    TopLevelWindow* topLevel_ = nullptr;
    HWND window_ = nullptr;
    std::function<void()> nextFrame_;
};

} // namespace kova::host::wintest
