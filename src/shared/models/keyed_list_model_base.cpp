/*
 * Passes QML's key lookup to the row search that a subclass implements.
 */
#include "shared/models/keyed_list_model_base.h"

KeyedListModelBase::KeyedListModelBase(QObject* parent)
    : QAbstractListModel(parent)
{
}

int KeyedListModelBase::indexOfKey(const QVariant& key) const
{
    return rowOfKeyValue(key);
}
