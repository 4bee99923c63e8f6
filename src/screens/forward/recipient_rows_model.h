#pragma once

#include "screens/forward/recipient_rows.h"
#include "shared/models/keyed_list_model.h"

#include <QSet>
#include <QtQml/qqmlregistration.h>

/// The recipients sheet's rows for a ListView, keyed by the rows' keys: a new list changes
/// only the rows that differ; a tick changes its one row.
class RecipientRowsModel : public KeyedListModel<RecipientRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by RecipientsViewModel")

public:
    enum Role { KindRole = Qt::UserRole + 1, KeyRole, TitleRole, SubtitleRole, AvatarUrlRole, SelectedRole };

    explicit RecipientRowsModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;

    void setRows(QList<RecipientRow> rows, const QSet<QString>& selected);
    /// Marks the row of `key` selected or not.
    void setSelected(const QString& key, bool selected);

private:
    void selectionChanged(const QString& key);

    QSet<QString> m_selected;
};
