#pragma once

#include "screens/calls/call_history_rows.h"
#include "shared/models/keyed_list_model.h"

#include <QDateTime>
#include <QList>
#include <QtQml/qqmlregistration.h>

/// The rows of the call history list: day headers and calls, filtered and grouped, keyed
/// by day, peer and time, so that a new list changes only the rows that differ.
class CallHistoryRowsModel : public KeyedListModel<CallHistoryRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "header" or "entry"
        DayLabelRole,
        TitleRole,
        SubtitleRole,
        PeerRole,
        MissedRole,
        GlyphRole,
        TimeTextRole,
        LastOfDayRole,
    };

    explicit CallHistoryRowsModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;

    /// Shows these rows with texts for `now`.
    void apply(QList<CallHistoryRow> rows, const QDateTime& now);

private:
    QDateTime m_now;
};
