#pragma once

// The platform's top-level window as an engine embedded in it drives it. Where the engine's
// view is a child of that window (Windows), the window the user sees, hides, minimises and
// brings back is the top-level one: what the engine does to its view that only a top-level
// window can do reaches it here.

namespace kova::host {

class TopLevelWindow {
public:
    virtual ~TopLevelWindow() = default;

    /// Shows the window again (it keeps its size, place and minimised state).
    virtual void showTopLevel() = 0;
    /// Hides the window; it stays, with the engine in it, until shown again or destroyed.
    virtual void hideTopLevel() = 0;
    /// Minimises the window.
    virtual void minimizeTopLevel() = 0;
    /// Takes a minimised window back to the size it had (maximised or not); nothing otherwise.
    virtual void restoreTopLevel() = 0;
    /// Shows the window on top of the others as the foreground window, restored when it is
    /// minimised.
    virtual void bringTopLevelForward() = 0;
};

} // namespace kova::host
