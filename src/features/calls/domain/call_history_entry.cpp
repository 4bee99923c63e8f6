/*
 * Turns one history item of the server into a row: fromJson copies the fields, settles the time,
 * then derives the kind from the subtitle and highlight it has just read.
 */
#include "features/calls/domain/call_history_entry.h"

#include "core/json/json_strict.h"
#include "core/text/ecma_text.h"
#include "core/time/iso_date_time.h"

CallHistoryEntry CallHistoryEntry::fromJson(const QJsonObject& json, const QDateTime& now)
{
    CallHistoryEntry entry;
    entry.peer = JsonStrict::text(json, QStringLiteral("peer")).value_or(QString());
    entry.displayPeer = JsonStrict::text(json, QStringLiteral("display_peer")).value_or(QString());
    entry.subtitle = JsonStrict::text(json, QStringLiteral("subtitle")).value_or(QString());
    entry.missedHighlight = JsonStrict::boolean(json, QStringLiteral("missed_highlight")).value_or(false);
    const std::optional<QString> sortTime = JsonStrict::text(json, QStringLiteral("sort_time"));
    const std::optional<QDateTime> parsed = sortTime ? parseIsoDateTime(*sortTime) : std::nullopt;
    // The parser can give nothing or an invalid date; both end as `now`, so the row has a time to
    // sort by.
    entry.sortTime = parsed && parsed->isValid() ? parsed->toLocalTime() : now;
    entry.kind = kindOf(entry.subtitle, entry.missedHighlight);
    return entry;
}

CallHistoryKind CallHistoryEntry::kindOf(const QString& subtitle, bool missedHighlight)
{
    // Lower-casing leaves accents in place, which is why "não" and "nao" are both searched below.
    const QString s = EcmaText::toLowerCase(subtitle);
    if (s.contains(QStringLiteral("conectada")))
        return CallHistoryKind::Completed;
    if (s.contains(QStringLiteral("não atendida")) || s.contains(QStringLiteral("nao atendida")) ||
        s.contains(QStringLiteral("perdida")))
        return CallHistoryKind::Missed;
    if (s.contains(QStringLiteral("recusada")))
        return CallHistoryKind::Rejected;
    if (s.contains(QStringLiteral("cancelada")))
        return CallHistoryKind::Canceled;
    // The highlight decides only when no word matched: "Chamada recusada" with it set is still
    // Rejected, while an empty subtitle becomes Missed.
    return missedHighlight ? CallHistoryKind::Missed : CallHistoryKind::Unknown;
}
