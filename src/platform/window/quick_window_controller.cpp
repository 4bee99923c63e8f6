/*
 * Drives a Qt Quick window it does not own and turns its close events into requests while closing
 * is prevented. The event filter, installed at construction, checks the flag on each close, so the
 * flag can change at any time. Window operations do nothing once the window is gone.
 */
#include "platform/window/quick_window_controller.h"

#include "platform/window/bring_forward_event.h"

#include <QCoreApplication>
#include <QEvent>

QuickWindowController::QuickWindowController(QQuickWindow* window, std::function<void()> onDestroyed, QObject* parent)
    : WindowController(parent)
    , m_window(window)
    , m_onDestroyed(std::move(onDestroyed))
{
    if (m_window)
        m_window->installEventFilter(this);
}

bool QuickWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose) {
        event->ignore(); // the window stays; the close button only asks
        emit closeRequested();
        // Returning true keeps the event from the window, whose own handling would otherwise close
        // it.
        return true;
    }
    return WindowController::eventFilter(watched, event);
}

void QuickWindowController::show()
{
    if (!m_window)
        return;
    // show() applies the platform's default state, which brings a minimized window back;
    // setVisible(true) keeps a maximized or full-screen state.
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->show();
    else
        m_window->setVisible(true);
}

void QuickWindowController::hide()
{
    if (m_window)
        m_window->hide();
}

void QuickWindowController::focus()
{
    if (!m_window)
        return;
    // The top-level window the window is embedded in, if any, comes forward first; the window
    // then takes the activation inside it.
    QEvent bringForward(kBringForwardEvent);
    // sendEvent returns only after delivery, so the event can live on the stack and the host has
    // acted before the raise below.
    QCoreApplication::sendEvent(m_window, &bringForward);
    m_window->raise();
    m_window->requestActivate();
}

void QuickWindowController::restore()
{
    // Clears only the minimized bit, so a window minimized while maximized returns maximized.
    if (m_window)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
}

void QuickWindowController::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

bool QuickWindowController::isMinimized() const
{
    return m_window && (m_window->windowStates() & Qt::WindowMinimized);
}

bool QuickWindowController::isVisible() const
{
    return m_window && m_window->isVisible();
}

void QuickWindowController::setPreventClose(bool prevent)
{
    m_preventClose = prevent;
}

void QuickWindowController::destroy()
{
    // Must come before close(), or the event filter would swallow the close and emit
    // closeRequested instead.
    m_preventClose = false;
    if (m_window)
        m_window->close();
    // Runs even when the window no longer exists, so the caller's shutdown step still happens.
    if (m_onDestroyed)
        m_onDestroyed();
}
