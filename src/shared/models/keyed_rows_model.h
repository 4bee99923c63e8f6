#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// A list of rows that a view-model replaces as a whole, each row a map of role name to
/// value with a unique "key". The model tells the view only what changed: rows removed,
/// moved, inserted or changed, matched by key, so one changed row never resets the list.
class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by view-models")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    /// `roles` are the names QML reads; "key" is always one of them.
    explicit KeyedRowsModel(QByteArrayList roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<QVariantMap>& rows() const { return m_rows; }
    /// The row with this key; -1 when there is none.
    Q_INVOKABLE int indexOfKey(const QString& key) const;

    /// Makes `rows` the list. A repeated key keeps only its first row.
    void setRows(QList<QVariantMap> rows);

signals:
    void countChanged();

private:
    QByteArrayList m_roles;
    QList<QVariantMap> m_rows;
};
