#pragma once

#include "screens/forward/recipient_rows.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

/// The recipients sheet's rows for a ListView. A new list that keeps the same keys in the
/// same order changes rows in place; a tick changes its one row.
class RecipientRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by RecipientsViewModel")

public:
    enum Role { KindRole = Qt::UserRole + 1, KeyRole, TitleRole, SubtitleRole, AvatarUrlRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<RecipientRow> rows, const QSet<QString>& selected);
    /// Marks the row of `key` selected or not.
    void setSelected(const QString& key, bool selected);
    const QList<RecipientRow>& rows() const { return m_rows; }

private:
    QList<RecipientRow> m_rows;
    QSet<QString> m_selected;
};
