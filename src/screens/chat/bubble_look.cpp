/*
 * Picks a bubble's colours, corners and margins from its side, its place in a run and the theme;
 * whatever of() leaves unset, such as padding and maximum width, keeps the struct's defaults.
 */
#include "bubble_look.h"

namespace {

// Replaces the colour's alpha, so the one it came with has no effect.
QColor bubbleLookWithAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

BubbleLook BubbleLook::of(bool isMine, bool startsRun, const Theme& theme)
{
    BubbleLook look;
    if (isMine) {
        look.fill = accent();
        look.foreground = Qt::white;
        look.border = Qt::transparent;
        look.borderWidth = 0;
    } else {
        look.fill = theme.dark ? QColor::fromRgba(0xFF2C3344) : theme.surfaceContainerHighest;
        look.foreground = theme.onSurface;
        look.border = theme.dark ? bubbleLookWithAlpha(Qt::white, 0.06) : QColor::fromRgba(0xFFDDE3F5);
        look.borderWidth = 1;
    }
    look.shadow = bubbleLookWithAlpha(Qt::black, theme.dark ? 0.18 : 0.06);

    const qreal ownSideBottom = startsRun ? 4 : 16;
    if (isMine)
        look.corners.bottomRight = ownSideBottom;
    else
        look.corners.bottomLeft = ownSideBottom;

    const qreal top = startsRun ? 6 : 2;
    // The order is left, top, right, bottom: another person's first bubble in a run gets 8, 6, 64,
    // 2, with the wide margin on the far side.
    look.margins = isMine ? QMarginsF(64, top, 8, 2) : QMarginsF(8, top, 64, 2);
    return look;
}

QColor BubbleLook::accent()
{
    return QColor::fromRgba(0xFF20A078);
}

QColor BubbleLook::highlightColour(const QColor& primary, bool dark)
{
    return bubbleLookWithAlpha(primary, dark ? 0.24 : 0.14);
}

QColor BubbleLook::selectedColour(const QColor& primary, bool dark)
{
    return bubbleLookWithAlpha(primary, dark ? 0.18 : 0.10);
}
