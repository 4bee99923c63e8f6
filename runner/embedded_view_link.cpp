#include "embedded_view_link.h"

#include "platform/top_level_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QQuickWindow>

namespace kova::host {

EmbeddedViewLink::EmbeddedViewLink(QQuickWindow& view, TopLevelWindow& topLevel)
    : m_view(&view)
    , m_topLevel(topLevel)
{
    m_visibility = QObject::connect(&view, &QWindow::visibleChanged, &view,
                                    [this](bool visible) { followViewVisibility(visible); });
}

EmbeddedViewLink::~EmbeddedViewLink()
{
    QObject::disconnect(m_visibility);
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
        return 0;
    }

    if (message == kShowWindowMessage && wparam != 0 && !m_view->isVisible()) {
        m_showingForTopLevel = true;
        m_view->show();
        m_showingForTopLevel = false;
    }
    return std::nullopt;
}

void EmbeddedViewLink::followViewVisibility(bool visible)
{
    if (m_showingForTopLevel)
        return;
    if (visible)
        m_topLevel.showTopLevel();
    else
        m_topLevel.hideTopLevel();
}

} // namespace kova::host
