/*
 * Splits whole seconds into hours, minutes and seconds, padding all but the leading part: 3723000
 * ms is 3723 s, hence "1:02:03".
 */
#include "features/viewers/domain/video_time_text.h"

QString formatarTempoDeVideo(qint64 milliseconds)
{
    const qint64 s = milliseconds > 0 ? milliseconds / 1000 : 0;
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    const QString ss = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    if (h == 0)
        return QString::number(m) + QLatin1Char(':') + ss;
    return QString::number(h) + QLatin1Char(':') + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))
        + QLatin1Char(':') + ss;
}
