#pragma once

#include <QMetaObject>
#include <QPointer>

#include <cstdint>
#include <optional>

class QQuickWindow;

namespace kova::host {

class TopLevelWindow;

/// Links the engine's Qt Quick window, embedded as the child of the platform's top-level
/// window (the Win32 frame on Windows), to that top-level window, which is the one the user
/// sees and closes:
/// - the top-level window's close message becomes a close event of the Qt window, so the
///   application's close guard decides; a close it refuses keeps the top-level window;
/// - the application showing or hiding its Qt window shows or hides the top-level window;
/// - the top-level window shown from outside (a second start brings it forward) shows the Qt
///   window again where the application had hidden it.
class EmbeddedViewLink {
public:
    /// Windows' values of the two messages the link takes (this file builds without the
    /// Windows headers).
    static constexpr unsigned kCloseMessage = 0x0010;      // WM_CLOSE
    static constexpr unsigned kShowWindowMessage = 0x0018; // WM_SHOWWINDOW

    EmbeddedViewLink(QQuickWindow& view, TopLevelWindow& topLevel);
    ~EmbeddedViewLink();
    EmbeddedViewLink(const EmbeddedViewLink&) = delete;
    EmbeddedViewLink& operator=(const EmbeddedViewLink&) = delete;

    /// A message of the top-level window, offered before the window handles it: the result
    /// when the link took it (a refused close), none to let the window go on.
    std::optional<std::intptr_t> handleTopLevelMessage(unsigned message, std::uintptr_t wparam);

private:
    void followViewVisibility(bool visible);

    QPointer<QQuickWindow> m_view;
    TopLevelWindow& m_topLevel;
    QMetaObject::Connection m_visibility;
    // Set while the link itself shows the view for its top-level window, which is shown already.
    bool m_showingForTopLevel = false;
};

} // namespace kova::host
