/*
 * Carries visibility and the minimised state in both directions between the Qt window and its
 * top-level window. Changes of the view arrive as signals and are passed to the top level, while
 * native messages enter through handleTopLevelMessage and change the view. Since a change made to
 * the view raises those same signals, m_followingTopLevel is set around it to stop the echo.
 */
#include "embedded_view_link.h"

#include "platform/top_level_window.h"
#include "platform/window/bring_forward_event.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QQuickWindow>

namespace kova::host {

// The minimised state starts from the view's real one, so the first state signal is compared with
// the truth. The top-level window is held by reference and must outlive the link.
EmbeddedViewLink::EmbeddedViewLink(QQuickWindow& view, TopLevelWindow& topLevel)
    : m_view(&view)
    , m_topLevel(topLevel)
    , m_viewMinimized(view.windowStates() & Qt::WindowMinimized)
{
    QObject::connect(&view, &QWindow::visibleChanged, this, [this](bool visible) { followViewVisibility(visible); });
    QObject::connect(&view, &QWindow::windowStateChanged, this,
                     [this](Qt::WindowState state) { followViewState(state); });
    view.installEventFilter(this);
}

EmbeddedViewLink::~EmbeddedViewLink()
{
    // The view may be destroyed first, in which case the QPointer is already null.
    if (m_view)
        m_view->removeEventFilter(this);
}

std::optional<std::intptr_t> EmbeddedViewLink::handleTopLevelMessage(unsigned message, std::uintptr_t wparam)
{
    if (!m_view)
        return std::nullopt;

    if (message == kCloseMessage) {
        // The close button of the top-level window is the close button of the application's
        // window: its close guard sees the same close event as where the Qt window is the
        // top level. A close event left accepted lets the top-level window close.
        QCloseEvent close;
        QCoreApplication::sendEvent(m_view.data(), &close);
        if (close.isAccepted())
            return std::nullopt;
        // A value, even 0, marks the message as handled, so the refused close goes no further.
        return 0;
    }

    if (message == kShowWindowMessage && wparam != 0 && !m_view->isVisible()) {
        // show() emits visibleChanged before it returns, and without the flag that would ask the
        // top-level window to show itself again.
        m_followingTopLevel = true;
        m_view->show();
        m_followingTopLevel = false;
    }

    if (message == kSizeMessage) {
        if (wparam == kSizeMinimized)
            followTopLevelMinimized(true);
        else if (wparam == kSizeRestored || wparam == kSizeMaximized)
            followTopLevelMinimized(false);
    }
    return std::nullopt;
}

bool EmbeddedViewLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == kBringForwardEvent)
        m_topLevel.bringTopLevelForward();
    return QObject::eventFilter(watched, event);
}

void EmbeddedViewLink::followViewVisibility(bool visible)
{
    if (m_followingTopLevel)
        return;
    if (visible)
        m_topLevel.showTopLevel();
    else
        m_topLevel.hideTopLevel();
}

void EmbeddedViewLink::followViewState(Qt::WindowState state)
{
    const bool minimized = state == Qt::WindowMinimized;
    if (minimized == m_viewMinimized)
        return;
    // Recorded before the flag is tested, so changes led by the top level count too. Otherwise,
    // after the task bar minimised the window, the application's restore would look like no change
    // and be dropped.
    m_viewMinimized = minimized;
    if (m_followingTopLevel)
        return;
    if (minimized)
        m_topLevel.minimizeTopLevel();
    else
        m_topLevel.restoreTopLevel();
}

void EmbeddedViewLink::followTopLevelMinimized(bool minimized)
{
    const Qt::WindowStates states = m_view->windowStates();
    if (bool(states & Qt::WindowMinimized) == minimized)
        return;
    m_followingTopLevel = true;
    // Only the minimised bit changes, so a maximised view keeps its maximised bit while minimised
    // and returns to that state.
    m_view->setWindowStates(minimized ? states | Qt::WindowMinimized : states & ~Qt::WindowMinimized);
    m_followingTopLevel = false;
}

} // namespace kova::host
