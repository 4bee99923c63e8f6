#include "app/startup_probe.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

void StartupProbe::watchRows(QQuickWindow* window)
{
    if (window && qEnvironmentVariableIsSet("KOVA_STARTUP_PROBE"))
        new StartupProbe(window);
}

StartupProbe::StartupProbe(QQuickWindow* window)
    : QObject(window)
    , m_window(window)
{
    // Both run where the scene graph renders: the items are read while the UI thread waits
    // for the synchronisation, and the line is printed once that frame is on screen.
    connect(
        window, &QQuickWindow::beforeSynchronizing, this,
        [this] {
            if (!m_reported.load() && !m_rowsInFrame.load() && showsRow(m_window->contentItem()))
                m_rowsInFrame.store(true);
        },
        Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (m_rowsInFrame.load() && !m_reported.exchange(true)) {
                std::fprintf(stderr, "kova: first rows\n");
                std::fflush(stderr);
            }
        },
        Qt::DirectConnection);
}

bool StartupProbe::showsRow(const QQuickItem* item)
{
    if (!item || !item->isVisible())
        return false;
    if (item->objectName().startsWith(QLatin1String("conversationTile:")) && item->width() > 0 && item->height() > 0)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    for (const QQuickItem* child : children)
        if (showsRow(child))
            return true;
    return false;
}
