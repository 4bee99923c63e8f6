#include "quick_host_window.h"

#include "platform/engine_view.h"
#include "platform/platform_services.h"

#include <QQuickWindow>

namespace kova::host {

QuickHostWindow::QuickHostWindow(EngineView& view, QObject* parent)
    : QObject(parent)
    , m_view(view)
{
}

bool QuickHostWindow::open(const QString& title, LogicalPoint origin, LogicalSize size)
{
    if (m_window || !m_view.create(size.width, size.height))
        return false;
    m_window = static_cast<QQuickWindow*>(m_view.toolkitWindow());
    m_window->setTitle(title);
    m_window->setPosition(origin.x, origin.y);

    registerPlatformServices(m_view);
    if (!m_view.run())
        return false;

    // A hidden Qt Quick window draws nothing, so the window is mapped fully transparent and
    // revealed by its first frame: nobody sees an empty window.
    m_view.setNextFrameCallback([self = QPointer<QuickHostWindow>(this)] {
        if (self)
            self->reveal();
    });
    m_window->setOpacity(0.0);
    m_window->show();
    m_view.forceRedraw();
    return true;
}

void QuickHostWindow::reveal()
{
    if (!m_window || m_revealed)
        return;
    m_revealed = true;
    m_window->setOpacity(1.0);
    emit revealed();
}

void QuickHostWindow::bringToFront()
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    if (states & Qt::WindowMinimized)
        m_window->setWindowStates(states & ~Qt::WindowMinimized);
    if (!m_window->isVisible())
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
    // Ends by itself once the window is active; a no-op when activation already happened.
    m_window->alert(0);
}

} // namespace kova::host
