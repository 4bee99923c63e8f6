#pragma once

#include <QColor>
#include <QMarginsF>

/// The measures and colours of a bubble's frame: own bubbles are green with white text on
/// the right, other people's take the theme's surface on the left with a thin border. The
/// first bubble of a run sits a little lower and has a sharp bottom corner on its own side.
struct BubbleLook {
    struct Corners {
        qreal topLeft = 16;
        qreal topRight = 16;
        qreal bottomRight = 16;
        qreal bottomLeft = 16;
    };

    QColor fill;
    QColor foreground;   // text, icons and the delivery label inside the bubble
    QColor border;       // transparent: no border
    qreal borderWidth = 0;
    QColor shadow;
    qreal shadowOffsetY = 1;
    qreal shadowBlur = 3;
    Corners corners;
    QMarginsF margins;   // around the row (avatar and bubble)
    QMarginsF padding{13, 9, 13, 7};
    qreal maxWidth = 520;

    /// Theme colours the look takes: the light theme's highest surface container fills other
    /// people's bubbles, the on-surface colour writes on them.
    struct Theme {
        bool dark = false;
        QColor surfaceContainerHighest;
        QColor onSurface;
    };

    static BubbleLook of(bool isMine, bool startsRun, const Theme& theme);

    /// The own bubbles' fill, 0xFF20A078.
    static QColor accent();
    /// The row's background while flashed after a jump: primary at 24 % (dark) or 14 %.
    static QColor highlightColour(const QColor& primary, bool dark);
    /// The row's background in selection mode when selected: primary at 18 % (dark) or 10 %.
    static QColor selectedColour(const QColor& primary, bool dark);
};
