#pragma once

#include <QPointF>
#include <QSizeF>

/// Where the self view of a one-to-one video call may sit: its size, its default place in
/// the top-right corner, the clamp that keeps it inside the window above the controls, and
/// the snap that brings it to rest in the nearest of the four corners.
struct SelfViewGeometry {
    static constexpr double kMargin = 12;
    /// Kept free above the bottom inset for the control row.
    static constexpr double kControlsSpace = 110;

    QSizeF window;
    double topInset = 0;
    double bottomInset = 0;
    bool large = false;

    /// 108 × 148, or 144 × 196 when large.
    QSizeF size() const { return large ? QSizeF(144, 196) : QSizeF(108, 148); }
    QPointF defaultPosition() const;
    QPointF clamp(QPointF p) const;
    QPointF snap(QPointF p) const;

private:
    double rightX() const;
    double bottomY() const;
};
