/*
 * Pure functions over the call history, with no state of their own. A search text goes through
 * queryOf once, matches then tests each entry against the result, and group turns the entries that
 * pass into a flat list of headers and calls. The remaining functions give the texts and icons for
 * those rows.
 */
#include "screens/calls/call_history_rows.h"

#include <QMap>

#include <algorithm>

namespace CallHistoryRows {

QString queryOf(const QString& text)
{
    return text.toLower().trimmed();
}

bool matches(const CallHistoryEntry& entry, const QString& query)
{
    if (query.isEmpty())
        return true;
    // The query must come from queryOf, since an upper-case letter in it could never match. The
    // joining spaces let a query run across fields: "ana rui" finds display name "Ana" with peer
    // "rui".
    const QString haystack = (entry.displayPeer + QLatin1Char(' ') + entry.peer + QLatin1Char(' ') + entry.subtitle).toLower();
    return haystack.contains(query);
}

QList<CallHistoryRow> group(const QList<CallHistoryEntry>& entries)
{
    QMap<QDate, QList<CallHistoryEntry>> byDay;
    // The local date decides the day: at UTC+1, a call at 23:30 UTC belongs to the next day.
    for (const CallHistoryEntry& entry : entries)
        byDay[entry.sortTime.toLocalTime().date()].append(entry);
    QList<CallHistoryRow> rows;
    // The map is sorted by ascending day, so it is walked backwards to put the newest day first.
    for (auto it = byDay.end(); it != byDay.begin();) {
        --it;
        QList<CallHistoryEntry> day = it.value();
        // Stable, so calls with equal times keep the order they came in.
        std::stable_sort(day.begin(), day.end(),
                         [](const CallHistoryEntry& a, const CallHistoryEntry& b) { return a.sortTime > b.sortTime; });
        rows.append(CallHistoryRow{CallHistoryRow::Kind::DayHeader, it.key(), {}, false});
        for (qsizetype i = 0; i < day.size(); ++i)
            rows.append(CallHistoryRow{CallHistoryRow::Kind::Entry, it.key(), day.at(i), i == day.size() - 1});
    }
    return rows;
}

QString dayLabel(const QDate& day, const QDate& today)
{
    // Positive for past days: yesterday gives 1. A day after today gives a negative number and is
    // shown as a date.
    const qint64 days = day.daysTo(today);
    if (days == 0)
        return QStringLiteral("Hoje");
    if (days == 1)
        return QStringLiteral("Ontem");
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString titleOf(const CallHistoryEntry& entry)
{
    if (!entry.displayPeer.isEmpty())
        return entry.displayPeer;
    return entry.isGroup() ? QStringLiteral("Grupo") : QStringLiteral("Contacto");
}

QString kindGlyph(CallHistoryKind kind)
{
    switch (kind) {
    case CallHistoryKind::Completed: return QStringLiteral("\ue0b5"); // call received
    case CallHistoryKind::Missed: return QStringLiteral("\ue0b4");    // call missed
    case CallHistoryKind::Rejected: return QStringLiteral("\ue0b1");  // call end
    case CallHistoryKind::Canceled: return QStringLiteral("\ue0b2");  // call made
    case CallHistoryKind::Unknown: break;
    }
    return QStringLiteral("\ue0b0"); // call
}

} // namespace CallHistoryRows
