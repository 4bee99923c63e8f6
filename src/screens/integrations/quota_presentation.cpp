/*
 * Turns quota numbers into Portuguese texts, tone names and bar geometry, with no state of its
 * own. One group of functions reads a whole summary for the current month; the other serves the
 * history chart, where `chartScale` is computed first and its result passed to `barHeight` for
 * each bar.
 */
#include "screens/integrations/quota_presentation.h"

#include <algorithm>

QString QuotaPresentation::monthTitle(const QuotaSummary& summary)
{
    return QStringLiteral("Mês ") + summary.periodMonth;
}

QString QuotaPresentation::usageLine(const QuotaSummary& summary)
{
    if (!summary.hasLimit())
        return QStringLiteral("%1 mensagens enviadas (sem limite)").arg(summary.messagesUsed);
    return QStringLiteral("%1 / %2 mensagens").arg(summary.messagesUsed).arg(*summary.quota);
}

double QuotaPresentation::barFraction(const QuotaSummary& summary)
{
    // Returning here keeps the division below from reading an absent quota. With a limit, 150 used
    // of 100 gives 1.5, held to 1.0.
    if (!summary.hasLimit())
        return -1;
    return std::clamp(double(summary.messagesUsed) / double(*summary.quota), 0.0, 1.0);
}

QString QuotaPresentation::barTone(const QuotaSummary& summary)
{
    if (summary.quotaAlert == QStringLiteral("exceeded"))
        return QStringLiteral("error");
    if (summary.quotaAlert == QStringLiteral("approaching"))
        return QStringLiteral("amber");
    return QStringLiteral("primary");
}

QString QuotaPresentation::alertLine(const QuotaSummary& summary)
{
    if (!summary.quotaAlert)
        return QString();
    if (*summary.quotaAlert == QLatin1String("exceeded"))
        return QStringLiteral("Limite atingido para este mês.");
    // Any alert value other than "exceeded" ends up with this text.
    return QStringLiteral("A aproximar-se do limite.");
}

QString QuotaPresentation::alertTone(const QuotaSummary& summary)
{
    if (!summary.quotaAlert)
        return QString();
    return *summary.quotaAlert == QLatin1String("exceeded") ? QStringLiteral("error") : QStringLiteral("amber");
}

double QuotaPresentation::chartScale(const QList<QuotaHistoryEntry>& history, std::optional<qint64> quota)
{
    qint64 peak = 0;
    for (const QuotaHistoryEntry& entry : history)
        peak = std::max(peak, entry.messageCount);
    // An empty history without a quota gives 1, so the scale is never zero. With a quota of 100
    // and months of 40 and 130 the scale is 130.
    if (!quota || *quota < 1)
        return double(std::max<qint64>(peak, 1));
    return double(std::max(*quota, peak));
}

double QuotaPresentation::barHeight(qint64 count, double scale, double fullHeight)
{
    if (scale <= 0)
        return 0;
    // A count of 50 on a scale of 200 fills a quarter: 20 of the default 80.
    return fullHeight * std::clamp(double(count) / scale, 0.0, 1.0);
}

QString QuotaPresentation::periodLabel(const QString& periodKey)
{
    // "2024-05" becomes "05".
    const qsizetype dash = periodKey.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? periodKey : periodKey.mid(dash + 1);
}
