#pragma once

#include "shared/markup/markup_run.h"

#include <QList>
#include <QStringList>

// A run list as one line for table tests: each run's text, then its style in braces
// (b bold, i italic, s strike, c code, @user mention, >target link), runs joined by "|".
inline QString markupRunsText(const QList<MarkupRun>& runs)
{
    QStringList parts;
    for (const MarkupRun& run : runs) {
        QString style;
        if (run.bold)
            style += QLatin1Char('b');
        if (run.italic)
            style += QLatin1Char('i');
        if (run.strike)
            style += QLatin1Char('s');
        if (run.code)
            style += QLatin1Char('c');
        if (run.mention)
            style += QLatin1Char('@') + *run.mention;
        if (run.link)
            style += QLatin1Char('>') + *run.link;
        parts << (style.isEmpty() ? run.text : run.text + QLatin1Char('{') + style + QLatin1Char('}'));
    }
    return parts.join(QLatin1Char('|'));
}
