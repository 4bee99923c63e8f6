#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The rules of the full-screen picture viewer that do not depend on drawing: which page
/// opens, what the bar and the caption say, how a downward drag moves the picture and when
/// it closes the viewer, and what a double tap zooms to.
namespace ImageViewerRules {

/// A drag further down than this (logical pixels) closes the viewer on release.
inline constexpr double kCloseDistance = 120.0;
/// A downward release faster than this (pixels per second) closes the viewer.
inline constexpr double kCloseSpeed = 800.0;
/// The distance over which the background fades out.
inline constexpr double kFadeDistance = 240.0;
/// Above this offset the title and the caption hide.
inline constexpr double kChromeHideOffset = 4.0;
/// A page counts as zoomed while its largest scale factor is above this.
inline constexpr double kZoomedScale = 1.01;
/// What a double tap zooms to.
inline constexpr double kDoubleTapScale = 2.5;

/// The first page shown: `index` clamped to the gallery; 0 for an empty one.
int clampIndex(int index, int count);
/// The bar's title: the given title; else "<n> de <count>" for a gallery of more than one;
/// else nothing.
QString title(const std::optional<QString>& given, int index, int count);
/// The caption of a page, trimmed; empty when the list has none for it.
QString captionAt(const QStringList& captions, int index);

/// The drag offset after the focal point moved `dy` pixels (positive downwards): the sum,
/// and a fifth of it when it is negative, so an upward drag moves the picture only a little.
double dragOffset(double offset, double dy);
/// Whether releasing a drag at `offset` with the vertical speed `speed` (pixels per second,
/// positive downwards) closes the viewer.
bool releaseCloses(double offset, double speed);
/// How opaque the background is at this offset: 1 at rest, 0 from 240 pixels on.
double backgroundOpacity(double offset);
/// Whether the title and the caption show at this offset.
bool chromeVisible(double offset);
/// Whether a page at this scale is zoomed (paging and dragging are off).
bool isZoomed(double scale);

/// The zoom a double tap at (x, y) of an unzoomed page goes to: scale 2.5, and the
/// translation (-1.5 x, -1.5 y) that keeps the tapped point under the finger.
struct ZoomTarget {
    double scale = 1.0;
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const ZoomTarget&, const ZoomTarget&) = default;
};
ZoomTarget doubleTapTarget(double x, double y);

} // namespace ImageViewerRules
