/*
 * Items defer to their window and windows to their width, so one comparison decides; a missing
 * link gives false.
 */
#include "core/responsive/breakpoints.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <cmath>

bool isDesktop(qreal logicalWidth)
{
    return !std::isnan(logicalWidth) && logicalWidth >= kDesktopMinWidth;
}

bool isDesktop(const QWindow* window)
{
    return window && isDesktop(static_cast<qreal>(window->width()));
}

bool isDesktop(const QQuickItem* item)
{
    return item && isDesktop(static_cast<const QWindow*>(item->window()));
}
