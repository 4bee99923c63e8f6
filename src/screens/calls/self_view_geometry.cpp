/*
 * Computes places for the top-left corner of the self view from the window, the insets and the
 * current size. The right and bottom limits feed the default place, clamp and snap.
 */
#include "screens/calls/self_view_geometry.h"

#include <algorithm>

double SelfViewGeometry::rightX() const
{
    return window.width() - size().width() - kMargin;
}

double SelfViewGeometry::bottomY() const
{
    return window.height() - bottomInset - size().height() - kMargin - kControlsSpace;
}

QPointF SelfViewGeometry::defaultPosition() const
{
    return {rightX(), topInset + kMargin};
}

QPointF SelfViewGeometry::clamp(QPointF p) const
{
    const double top = topInset + kMargin;
    // In a window 100 wide, rightX() is 100 - 108 - 12 = -20; raising the upper bound to kMargin
    // keeps it from falling below the lower one, which std::clamp requires.
    return {std::clamp(p.x(), kMargin, std::max(kMargin, rightX())), std::clamp(p.y(), top, std::max(top, bottomY()))};
}

QPointF SelfViewGeometry::snap(QPointF p) const
{
    const QSizeF s = size();
    const double x = p.x() + s.width() / 2 >= window.width() / 2 ? rightX() : kMargin;
    const double y = p.y() + s.height() / 2 >= window.height() / 2 ? bottomY() : topInset + kMargin;
    return {x, y};
}
