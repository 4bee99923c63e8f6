#pragma once

// The UI engine's view as the platform's window sees it. The Qt implementation is
// QuickEngineView; keeping this plain C++ lets the Win32 window host it without Qt.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace kova::host {

class TopLevelWindow;

class EngineView {
public:
    virtual ~EngineView() = default;

    /// Loads the application module and creates the engine and its view of the given size
    /// (in the window system's units). False when the module or the engine cannot start.
    virtual bool create(int width, int height) = 0;

    /// Registers one platform service by name with the engine (registerPlatformServices
    /// offers them all, in their fixed order). False when the engine has no such service.
    virtual bool registerService(std::string_view name) = 0;

    /// Runs the application's entry: builds its root view inside the view.
    /// False when the root view cannot be built.
    virtual bool run() = 0;

    /// The view's native window (HWND on Windows, the X11 window id on X11).
    virtual std::uintptr_t nativeWindow() = 0;

    /// The toolkit's window object behind the view (a QQuickWindow*).
    virtual void* toolkitWindow() = 0;

    /// Makes the view a visible child of the platform's native window `parent`, for
    /// platforms whose top-level window is not the view itself. From then on the engine
    /// shows and hides `topLevel` (which outlives the view) where it shows and hides its view.
    virtual void embedInto(std::uintptr_t parent, TopLevelWindow& topLevel) = 0;

    /// Runs `callback` once, after the next frame has been drawn and shown.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;

    /// Schedules a frame even when nothing changed.
    virtual void forceRedraw() = 0;

    /// The set of installed fonts changed.
    virtual void reloadSystemFonts() = 0;

    /// Offers a message of the platform's top-level window to the engine before the window
    /// handles it (on Windows the engine takes some of its host's messages itself). The
    /// engine's result when it handled the message; none lets the window handle it. An
    /// engine whose view is its own top-level window takes none.
    virtual std::optional<std::intptr_t> handleTopLevelMessage(std::uintptr_t /*window*/, unsigned /*message*/,
                                                               std::uintptr_t /*wparam*/, std::intptr_t /*lparam*/)
    {
        return std::nullopt;
    }

    /// Shuts down the root view, the engine and the view.
    virtual void destroy() = 0;
};

} // namespace kova::host
