#pragma once

#include "shared/models/keyed_list_model.h"

#include <QByteArrayList>
#include <QVariantMap>

/// A keyed list whose rows are maps of role name to value (lists a view-model composes
/// from server data as it comes). The key is the map's `keyName` value, as text.
namespace keyed_map_list {

/// One role per name, reading the map's value of that name.
inline QList<KeyedListModel<QVariantMap>::Role> roles(const QByteArrayList& names)
{
    QList<KeyedListModel<QVariantMap>::Role> out;
    for (const QByteArray& name : names) {
        const QString field = QString::fromLatin1(name);
        out.append({name, [field](const QVariantMap& row) { return row.value(field); }});
    }
    return out;
}

/// A model over maps with these roles, keyed by `keyName` (added to the roles when they
/// lack it).
inline KeyedListModel<QVariantMap>* create(QByteArrayList names, QObject* parent,
                                           const QByteArray& keyName = QByteArrayLiteral("key"))
{
    if (!names.contains(keyName))
        names.prepend(keyName);
    const QString field = QString::fromLatin1(keyName);
    return new KeyedListModel<QVariantMap>([field](const QVariantMap& row) { return row.value(field).toString(); },
                                           roles(names), parent);
}

} // namespace keyed_map_list
