/*
 * Formats playback times and speed factors, and steps through a fixed cycle of speeds.
 */
#include "shared/audio/audio_time_text.h"

#include <algorithm>
#include <cmath>

namespace AudioTimeText {

QString clock(std::chrono::milliseconds time)
{
    // Part seconds are cut, not rounded: 59999 ms reads "0:59".
    const qint64 totalSeconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(time).count());
    return QString::number(totalSeconds / 60) + QLatin1Char(':') +
        QStringLiteral("%1").arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
}

const QList<double>& speeds()
{
    static const QList<double> cycle{1.0, 1.5, 2.0, 0.5};
    return cycle;
}

int nextSpeedIndex(int index)
{
    const int count = int(speeds().size());
    if (index < 0 || index >= count)
        return 0;
    // With four speeds, index 3 wraps to 0.
    return (index + 1) % count;
}

QString speedLabel(double factor)
{
    // Infinity and NaN have no integer value, so they must not reach the cast below.
    if (!std::isfinite(factor))
        return QStringLiteral("1x");
    if (std::floor(factor) == factor)
        return QString::number(qint64(factor)) + QLatin1Char('x');
    return QString::number(factor, 'f', 1) + QLatin1Char('x');
}

} // namespace AudioTimeText
