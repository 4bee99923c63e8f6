#pragma once

#include "screens/calls/self_view_geometry.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

/// The self view of a one-to-one video call as the user moves it: where it sits (its default
/// corner until first dragged), the drag (followed step by step, clamped into the window
/// once let go and brought to the nearest corner), its two sizes (a double tap) and whether
/// it shows the other side's video instead of the own camera (a tap).
class SelfViewPlacement {
public:
    /// Only changes the geometry the place is reckoned in.
    void setWindow(QSizeF window, double topInset, double bottomInset);

    SelfViewGeometry geometry() const;
    /// Where the view is drawn: the drag's own place while dragging, else clamped.
    QPointF position() const;
    bool dragging() const { return m_dragging; }
    /// The main view shows the own camera and the self view the other side.
    bool swapped() const { return m_swapped; }

    /// A tap swaps the views; back to unswapped always, to swapped only when `canSwap` (the
    /// other side sends video). True when the views swapped.
    bool tap(bool canSwap);
    /// Back to unswapped; true when that changed anything.
    bool unswap();
    /// Switches between the two sizes; a dragged view snaps to a corner for the new size.
    void doubleTap();
    void panStart();
    void panUpdate(QPointF delta);
    /// Ends the drag in the nearest corner.
    void panEnd();

private:
    QPointF offsetOrDefault() const;

    QSizeF m_window{1100, 720};
    double m_topInset = 0;
    double m_bottomInset = 0;
    std::optional<QPointF> m_offset;
    bool m_dragging = false;
    bool m_swapped = false;
    bool m_large = false;
};
