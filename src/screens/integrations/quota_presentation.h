#pragma once

#include "features/integrations/domain/quota_summary.h"

#include <QString>

/// What the quota page shows of a summary.
class QuotaPresentation {
public:
    /// "Mês <month>".
    static QString monthTitle(const QuotaSummary& summary);
    /// "<used> mensagens enviadas (sem limite)" or "<used> / <quota> mensagens".
    static QString usageLine(const QuotaSummary& summary);
    /// The bar's fill, used / quota held to 0..1; -1 without a limit (a moving bar).
    static double barFraction(const QuotaSummary& summary);
    /// "error" for "exceeded", "amber" for "approaching", else "primary".
    static QString barTone(const QuotaSummary& summary);
    /// The warning line, empty without an alert.
    static QString alertLine(const QuotaSummary& summary);
    /// "error" for "exceeded", else "amber"; empty without an alert.
    static QString alertTone(const QuotaSummary& summary);
    /// What the history bars are drawn against: the quota (or the peak when a month is
    /// above it); without a quota (none or below 1) the peak, at least 1.
    static double chartScale(const QList<QuotaHistoryEntry>& history, std::optional<qint64> quota);
    /// A bar's height out of `fullHeight`, its count over the scale held to 0..1.
    static double barHeight(qint64 count, double scale, double fullHeight = 80);
    /// The part of a period key after its last "-"; a key without one whole.
    static QString periodLabel(const QString& periodKey);
};
