#include "screens/calls/call_history_view_model.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "features/calls/data/calls_providers.h"
#include "shared/dates/relative_day_time.h"

namespace {

/// Two rows stand for the same list entry (kept in place when the list is shown again).
bool sameHistoryRow(const CallHistoryRow& a, const CallHistoryRow& b)
{
    if (a.kind != b.kind || a.day != b.day)
        return false;
    if (a.kind == CallHistoryRow::Kind::DayHeader)
        return true;
    return a.entry.peer == b.entry.peer && a.entry.sortTime == b.entry.sortTime && a.entry.subtitle == b.entry.subtitle
           && a.entry.displayPeer == b.entry.displayPeer && a.entry.missedHighlight == b.entry.missedHighlight;
}

} // namespace

// --- Rows ---------------------------------------------------------------------------------

int CallHistoryRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CallHistoryRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CallHistoryRow& row = m_rows.at(index.row());
    const bool header = row.kind == CallHistoryRow::Kind::DayHeader;
    switch (role) {
    case KindRole: return header ? QStringLiteral("header") : QStringLiteral("entry");
    case DayLabelRole: return header ? CallHistoryRows::dayLabel(row.day, m_now.toLocalTime().date()) : QString();
    case TitleRole: return header ? QString() : sanitizeForText(CallHistoryRows::titleOf(row.entry));
    case SubtitleRole: return header ? QString() : sanitizeForText(row.entry.subtitle);
    case PeerRole: return row.entry.peer;
    case MissedRole: return !header && row.entry.missedHighlight;
    case GlyphRole: return header ? QString() : CallHistoryRows::kindGlyph(row.entry.kind);
    case TimeTextRole:
        return header ? QString() : relativeDayTimeText(row.entry.sortTime.toLocalTime(), m_now.toLocalTime());
    case LastOfDayRole: return row.lastOfDay;
    default: return {};
    }
}

QHash<int, QByteArray> CallHistoryRowsModel::roleNames() const
{
    return {{KindRole, "kind"},         {DayLabelRole, "dayLabel"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {PeerRole, "peer"},         {MissedRole, "missed"},
            {GlyphRole, "glyph"},       {TimeTextRole, "timeText"}, {LastOfDayRole, "lastOfDay"}};
}

void CallHistoryRowsModel::apply(QList<CallHistoryRow> rows, const QDateTime& now)
{
    const bool newDay = m_now.toLocalTime().date() != now.toLocalTime().date();
    m_now = now;
    // Rows are matched in order: a row that is no longer there goes, a new one comes in;
    // rows that stay keep their place and are refreshed in place.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < m_rows.size() || j < rows.size()) {
        if (i < m_rows.size() && j < rows.size() && sameHistoryRow(m_rows.at(i), rows.at(j))) {
            if (m_rows.at(i).lastOfDay != rows.at(j).lastOfDay || newDay) {
                m_rows[i] = rows.at(j);
                emit dataChanged(index(int(i)), index(int(i)));
            }
            ++i;
            ++j;
            continue;
        }
        const bool laterInNew = [&] {
            if (i >= m_rows.size())
                return false;
            for (qsizetype k = j; k < rows.size(); ++k)
                if (sameHistoryRow(m_rows.at(i), rows.at(k)))
                    return true;
            return false;
        }();
        if (i < m_rows.size() && !laterInNew) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
            continue;
        }
        beginInsertRows({}, int(i), int(i));
        m_rows.insert(i, rows.at(j));
        endInsertRows();
        ++i;
        ++j;
    }
}

// --- Screen -------------------------------------------------------------------------------

CallHistoryViewModel::CallHistoryViewModel(QObject* parent)
    : QObject(parent)
    , m_rows(new CallHistoryRowsModel(this))
{
}

CallHistoryViewModel::~CallHistoryViewModel() = default;

void CallHistoryViewModel::componentComplete()
{
    m_container = QmlServices::container(this);
    if (!m_container)
        return;
    try {
        m_lease = m_container->lease(callHistoryProvider(QString()));
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] histórico indisponível"), error);
    }
    m_followed = new FollowedAsyncValue(
        m_container, callHistoryProvider(QString()),
        [this]() -> std::shared_ptr<AsyncValueBase> { return m_lease.get(); }, this);
    connect(m_followed, &FollowedAsyncValue::changed, this, &CallHistoryViewModel::rebuild);
    rebuild();
}

void CallHistoryViewModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_query = CallHistoryRows::queryOf(text);
    emit searchTextChanged();
    rebuild();
}

void CallHistoryViewModel::refresh()
{
    if (!m_followed || !m_lease)
        return;
    m_refreshing = true;
    emit stateChanged();
    m_followed->refresh();
}

void CallHistoryViewModel::rebuild()
{
    const auto value = m_followed ? std::static_pointer_cast<AsyncValue<QList<CallHistoryEntry>>>(m_followed->value())
                                  : nullptr;
    // A refresh keeps the list on screen, under its indicator, until the new one arrives.
    if (m_refreshing && value && value->isLoading() && m_status != u"loading") {
        emit stateChanged();
        return;
    }
    QString status = QStringLiteral("loading");
    QString errorText;
    QList<CallHistoryEntry> shown;
    if (!value) {
        status = QStringLiteral("error");
        errorText = QStringLiteral("Bad state: Falha inesperada.");
    } else if (value->hasError()) {
        status = QStringLiteral("error");
        errorText = sanitizeForText(QStringLiteral("Bad state: ") + value->errorMessage());
    } else if (value->hasValue()) {
        for (const CallHistoryEntry& entry : *value->value())
            if (CallHistoryRows::matches(entry, m_query))
                shown << entry;
        status = shown.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }
    if (status != u"loading")
        m_refreshing = false;
    QDateTime now = QDateTime::currentDateTime();
    if (m_container)
        now = m_container->read(clockProvider)->now().toLocalTime();
    m_rows->apply(CallHistoryRows::group(shown), now);
    m_status = status;
    m_errorText = errorText;
    emit stateChanged();
}
