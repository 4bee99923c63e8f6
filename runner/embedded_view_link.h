#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

class QQuickWindow;

namespace kova::host {

class TopLevelWindow;

/// Links the engine's Qt Quick window, embedded as the child of the platform's top-level
/// window (the Win32 frame on Windows), to that top-level window, which is the one the user
/// sees, closes and minimises:
/// - the top-level window's close message becomes a close event of the Qt window, so the
///   application's close guard decides; a close it refuses keeps the top-level window;
/// - the application showing or hiding its Qt window shows or hides the top-level window;
/// - the top-level window shown from outside (a second start brings it forward) shows the Qt
///   window again where the application had hidden it;
/// - the application minimising or restoring its Qt window minimises or restores the
///   top-level window, and the top-level window minimised or restored from outside (its title
///   bar, the task bar) is minimised or restored in the Qt window's state, so the application
///   reads the truth there;
/// - the application bringing its Qt window forward (kBringForwardEvent) brings the top-level
///   window forward.
class EmbeddedViewLink final : public QObject {
public:
    /// Windows' values of the messages the link takes (this file builds without the Windows
    /// headers).
    static constexpr unsigned kSizeMessage = 0x0005;       // WM_SIZE
    static constexpr unsigned kCloseMessage = 0x0010;      // WM_CLOSE
    static constexpr unsigned kShowWindowMessage = 0x0018; // WM_SHOWWINDOW
    static constexpr std::uintptr_t kSizeMinimized = 1;    // SIZE_MINIMIZED
    static constexpr std::uintptr_t kSizeRestored = 0;     // SIZE_RESTORED
    static constexpr std::uintptr_t kSizeMaximized = 2;    // SIZE_MAXIMIZED

    EmbeddedViewLink(QQuickWindow& view, TopLevelWindow& topLevel);
    ~EmbeddedViewLink() override;

    /// A message of the top-level window, offered before the window handles it: the result
    /// when the link took it (a refused close), none to let the window go on.
    std::optional<std::intptr_t> handleTopLevelMessage(unsigned message, std::uintptr_t wparam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followViewVisibility(bool visible);
    void followViewState(Qt::WindowState state);
    void followTopLevelMinimized(bool minimized);

    QPointer<QQuickWindow> m_view;
    TopLevelWindow& m_topLevel;
    // Whether the view's state was last seen minimised.
    bool m_viewMinimized = false;
    // Set while the link itself brings the view in line with its top-level window: nothing of
    // it goes back to the top-level window.
    bool m_followingTopLevel = false;
};

} // namespace kova::host
