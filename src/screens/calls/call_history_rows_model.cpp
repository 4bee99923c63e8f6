/*
 * Presents the history rows to QML and gives each a key that identifies it from one list to the
 * next. Most roles are read straight from the row through the role table. The day label and the
 * time text also depend on the current time, so data works them out from m_now, which apply sets
 * together with the rows.
 */
#include "screens/calls/call_history_rows_model.h"

#include "core/text/sanitize.h"
#include "shared/dates/relative_day_time.h"

namespace {

bool isDayHeader(const CallHistoryRow& row)
{
    return row.kind == CallHistoryRow::Kind::DayHeader;
}

// In the order of CallHistoryRowsModel::Role; the day label and the time text depend on the
// model's time (see data()).
QList<KeyedListModel<CallHistoryRow>::Role> callHistoryRowRoles()
{
    using R = const CallHistoryRow&;
    // A role is found by its place here, so a new one must go at the same position in the enum.
    // The two empty entries only hold their places: data answers those roles before the table is
    // asked.
    return {
        {"kind", [](R r) { return QVariant(isDayHeader(r) ? QStringLiteral("header") : QStringLiteral("entry")); }},
        {"dayLabel", [](R) { return QVariant(); }},
        {"title", [](R r) { return QVariant(isDayHeader(r) ? QString() : sanitizeForText(CallHistoryRows::titleOf(r.entry))); }},
        {"subtitle", [](R r) { return QVariant(isDayHeader(r) ? QString() : sanitizeForText(r.entry.subtitle)); }},
        {"peer", [](R r) { return QVariant(r.entry.peer); }},
        {"missed", [](R r) { return QVariant(!isDayHeader(r) && r.entry.missedHighlight); }},
        {"glyph", [](R r) { return QVariant(isDayHeader(r) ? QString() : CallHistoryRows::kindGlyph(r.entry.kind)); }},
        {"timeText", [](R) { return QVariant(); }},
        {"lastOfDay", [](R r) { return QVariant(r.lastOfDay); }},
    };
}

// The prefixes keep headers and calls apart. A call at 5000 ms since the epoch with peer "ana"
// gets "c:5000:ana", which stays the same when the list is fetched again.
QString callHistoryRowKey(const CallHistoryRow& row)
{
    if (isDayHeader(row))
        return QStringLiteral("d:") + row.day.toString(Qt::ISODate);
    return QStringLiteral("c:%1:%2").arg(row.entry.sortTime.toMSecsSinceEpoch()).arg(row.entry.peer);
}

} // namespace

CallHistoryRowsModel::CallHistoryRowsModel(QObject* parent)
    : KeyedListModel([](const CallHistoryRow& row) { return row.key; }, callHistoryRowRoles(), parent)
{
}

QVariant CallHistoryRowsModel::data(const QModelIndex& index, int role) const
{
    if (role != DayLabelRole && role != TimeTextRole)
        return KeyedListModel::data(index, role);
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const CallHistoryRow& row = rowAt(index.row());
    if (role == DayLabelRole)
        return isDayHeader(row) ? CallHistoryRows::dayLabel(row.day, m_now.toLocalTime().date()) : QString();
    return isDayHeader(row) ? QString() : relativeDayTimeText(row.entry.sortTime.toLocalTime(), m_now.toLocalTime());
}

void CallHistoryRowsModel::apply(QList<CallHistoryRow> rows, const QDateTime& now)
{
    // Compared before m_now is overwritten. On the first apply m_now is still invalid, so this is
    // true.
    const bool newDay = m_now.toLocalTime().date() != now.toLocalTime().date();
    m_now = now;
    // The keys must be set before setRows, because the model identifies rows by them.
    for (CallHistoryRow& row : rows)
        row.key = callHistoryRowKey(row);
    makeKeysUnique(rows, &CallHistoryRow::key); // two calls of one peer at one time stay two rows
    setRows(std::move(rows));
    // Rows that did not change are not announced by setRows, yet at midnight their texts do
    // change, as when "Hoje" becomes "Ontem".
    if (newDay)
        allRowsChanged({DayLabelRole, TimeTextRole});
}
