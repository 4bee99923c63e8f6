#pragma once

#include "platform/top_level_window.h"
#include "platform/win32/win32_window.h"

namespace kova::host {

class EngineView;

/// The top-level window that hosts the engine's view: on creation it starts the engine at
/// the client area's size, registers the platform services, embeds the view as the child
/// content and becomes visible once the view has drawn its first frame. The engine shows,
/// hides, minimises, restores and brings it forward where it does so to its view.
class EngineHostWindow : public Win32Window, private TopLevelWindow {
public:
    explicit EngineHostWindow(EngineView& view);
    ~EngineHostWindow() override;

protected:
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnCreate() override;
    void OnWindowDestroyed() override;

private:
    void showTopLevel() override;
    void hideTopLevel() override;
    void minimizeTopLevel() override;
    void restoreTopLevel() override;
    void bringTopLevelForward() override;

    // Until the first frame, the window is shown fully transparent: a child view does not draw
    // inside a hidden parent, and nobody should see an empty window.
    void ShowTransparent();
    void RevealAfterFirstFrame();

    EngineView& view_;
    bool viewStarted_ = false;
    bool revealed_ = false;
};

} // namespace kova::host
