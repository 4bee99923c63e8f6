#pragma once

#include "screens/contacts/contact_row.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

/// A list of contact rows that a view-model replaces as a whole; the model tells the view
/// only what changed (rows removed, moved, inserted or changed, matched by key), so a
/// changed row never resets the list.
class ContactRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the contacts view-models")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        TitleRole,
        SubtitleRole,
        AvatarUrlRole,
        ContactNameRole,
        IdRole,
        UnreadBadgeRole,
        BusyRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<ContactRow>& rows() const { return m_rows; }
    /// The row with this key; -1 when there is none.
    Q_INVOKABLE int indexOfKey(const QString& key) const;

    /// Makes `rows` the list. Keys are expected unique; a repeated key is made unique.
    void setRows(QList<ContactRow> rows);

signals:
    void countChanged();

private:
    QList<ContactRow> m_rows;
};

/// The kind of a row as QML reads it ("header", "title", "contact", "received", "sent").
QString contactRowKindName(ContactRow::Kind kind);
