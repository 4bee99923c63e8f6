/*
 * Holds the state of the self view and asks a SelfViewGeometry, built afresh from that state, for
 * each place. A drag runs through panStart, panUpdate and panEnd, which store their result in
 * m_offset; until it is set, the default corner applies and follows the window and size.
 */
#include "screens/calls/self_view_placement.h"

void SelfViewPlacement::setWindow(QSizeF window, double topInset, double bottomInset)
{
    m_window = window;
    m_topInset = topInset;
    m_bottomInset = bottomInset;
}

SelfViewGeometry SelfViewPlacement::geometry() const
{
    return SelfViewGeometry{m_window, m_topInset, m_bottomInset, m_large};
}

QPointF SelfViewPlacement::offsetOrDefault() const
{
    return m_offset.value_or(geometry().defaultPosition());
}

QPointF SelfViewPlacement::position() const
{
    const QPointF p = offsetOrDefault();
    return m_dragging ? p : geometry().clamp(p);
}

bool SelfViewPlacement::tap(bool canSwap)
{
    if (!m_swapped && !canSwap)
        return false;
    m_swapped = !m_swapped;
    return true;
}

bool SelfViewPlacement::unswap()
{
    if (!m_swapped)
        return false;
    m_swapped = false;
    return true;
}

void SelfViewPlacement::doubleTap()
{
    m_large = !m_large;
    // Runs after the size flips, so the corner is reckoned for the new size.
    if (m_offset)
        m_offset = geometry().snap(*m_offset);
}

void SelfViewPlacement::panStart()
{
    // A window that shrank may have left the stored place outside; clamping starts the drag where
    // the view is drawn.
    m_offset = geometry().clamp(offsetOrDefault());
    m_dragging = true;
}

void SelfViewPlacement::panUpdate(QPointF delta)
{
    m_offset = offsetOrDefault() + delta;
}

void SelfViewPlacement::panEnd()
{
    m_dragging = false;
    m_offset = geometry().snap(offsetOrDefault());
}
