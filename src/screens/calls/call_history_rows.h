#pragma once

#include "features/calls/domain/call_history_entry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

/// One row of the call history list: a day header or a call.
struct CallHistoryRow {
    enum class Kind { DayHeader, Entry };
    Kind kind = Kind::Entry;
    /// The header's day (local).
    QDate day;
    CallHistoryEntry entry;
    /// The day's last call: no divider below it.
    bool lastOfDay = false;
    /// Names the row within one list (the rows model gives it).
    QString key;

    bool operator==(const CallHistoryRow&) const = default;
};

/// Filtering and grouping of the call history, and the texts its rows show.
namespace CallHistoryRows {

/// The active filter of a search text: lower-cased, then trimmed.
QString queryOf(const QString& text);

/// True for an empty query; otherwise when "<displayPeer> <peer> <subtitle>", lower-cased,
/// contains it.
bool matches(const CallHistoryEntry& entry, const QString& query);

/// The entries grouped by local calendar day, newest day first, each day's header followed
/// by its calls, newest first; the last call of each day is marked.
QList<CallHistoryRow> group(const QList<CallHistoryEntry>& entries);

/// "Hoje", "Ontem", or the day as "dd/MM/yyyy".
QString dayLabel(const QDate& day, const QDate& today);

/// The row's title: the display name; "Grupo" or "Contacto" when it is empty.
QString titleOf(const CallHistoryEntry& entry);

/// The icon font's glyph for the call's outcome.
QString kindGlyph(CallHistoryKind kind);

} // namespace CallHistoryRows
