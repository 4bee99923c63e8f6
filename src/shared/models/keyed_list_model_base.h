#pragma once

#include <QAbstractListModel>
#include <QVariant>

/// The untyped half of KeyedListModel: what QML reads of every such list (its count, the
/// row of a key) whatever its row type.
class KeyedListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    int count() const { return rowCount(); }
    /// The row with this key; -1 when there is none.
    Q_INVOKABLE int indexOfKey(const QVariant& key) const;

signals:
    void countChanged();

protected:
    explicit KeyedListModelBase(QObject* parent);

    virtual int rowOfKeyValue(const QVariant& key) const = 0;
};
