#pragma once

// The platform's top-level window as an engine embedded in it drives it. Where the engine's
// view is a child of that window (Windows), the window the user sees, hides and brings back
// is the top-level one: the engine's own showing and hiding of its view reaches it here.

namespace kova::host {

class TopLevelWindow {
public:
    virtual ~TopLevelWindow() = default;

    /// Shows the window again (it keeps its size, place and minimised state).
    virtual void showTopLevel() = 0;
    /// Hides the window; it stays, with the engine in it, until shown again or destroyed.
    virtual void hideTopLevel() = 0;
};

} // namespace kova::host
