/*
 * Forwards to the shared C++ breakpoint.
 */
#include "core/responsive/layout_breakpoints.h"

#include "core/responsive/breakpoints.h"

qreal LayoutBreakpoints::desktopMinWidth() const
{
    return kDesktopMinWidth;
}

bool LayoutBreakpoints::isDesktop(qreal logicalWidth) const
{
    // Without the leading `::` this method would call itself endlessly.
    return ::isDesktop(logicalWidth);
}
