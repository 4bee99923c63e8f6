/*
 * Computes the viewer's answers from plain numbers and text, keeping no state, so the caller holds
 * the offset and passes it in.
 */
#include "features/viewers/domain/image_viewer_rules.h"

#include <algorithm>
#include <cmath>

namespace ImageViewerRules {

int clampIndex(int index, int count)
{
    // Needed before the clamp, whose upper bound would otherwise fall below its lower one.
    if (count <= 0)
        return 0;
    return std::clamp(index, 0, count - 1);
}

QString title(const std::optional<QString>& given, int index, int count)
{
    if (given)
        return *given;
    if (count > 1)
        return QString::number(index + 1) + QStringLiteral(" de ") + QString::number(count);
    return {};
}

QString captionAt(const QStringList& captions, int index)
{
    if (index < 0 || index >= captions.size())
        return {};
    return captions.at(index).trimmed();
}

double dragOffset(double offset, double dy)
{
    const double next = offset + dy;
    // From 10, a move of -30 gives -20, damped to -4.
    return next < 0 ? next * 0.2 : next;
}

bool releaseCloses(double offset, double speed)
{
    return offset > kCloseDistance || speed > kCloseSpeed;
}

double backgroundOpacity(double offset)
{
    // The distance counts in both directions: 120 and -120 both give 0.5.
    const double progress = std::clamp(std::abs(offset) / kFadeDistance, 0.0, 1.0);
    return std::clamp(1.0 - progress, 0.0, 1.0);
}

bool chromeVisible(double offset)
{
    return offset <= kChromeHideOffset;
}

bool isZoomed(double scale)
{
    return scale > kZoomedScale;
}

ZoomTarget doubleTapTarget(double x, double y)
{
    const double shift = kDoubleTapScale - 1.0;
    // For a tap at (100, 40) this gives (-150, -60), and 2.5 * 100 - 150 is 100 again.
    return {kDoubleTapScale, -shift * x, -shift * y};
}

} // namespace ImageViewerRules
