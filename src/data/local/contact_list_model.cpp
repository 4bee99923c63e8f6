/*
 * Feeds the contact list in id order and exposes each row's fields as roles. Both reads run on the
 * database worker. A page is cut from the whole table, which is read and sorted anew each time.
 */
#include "data/local/contact_list_model.h"

#include "data/local/row_roles.h"
#include "data/local/stores/contacts_store.h"

#include <algorithm>

QList<ContactCacheRow> ContactListSource::page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const
{
    QList<Item> rows = ops.contacts().all();
    // The search below needs ascending ids, the same order as before().
    std::sort(rows.begin(), rows.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
    qsizetype start = 0;
    // With ids 3, 5, 8 and `after` 5 the page starts at 8, even if row 5 has been deleted
    // meanwhile.
    if (after)
        start = std::partition_point(rows.begin(), rows.end(), [&](const Item& row) { return row.id <= *after; }) -
                rows.begin();
    // A count below the limit tells applyPage that the list is complete.
    const qsizetype count = limit > 0 ? std::min<qsizetype>(limit, rows.size() - start) : rows.size() - start;
    return rows.mid(start, count);
}

QList<ContactCacheRow> ContactListSource::byKeys(CacheOperations& ops, const QList<qint64>& keys) const
{
    return ops.contacts().byIds(keys);
}

ContactListModel::ContactListModel(QObject* parent)
    : CachedListModel(ContactListSource{}, parent)
{
}

QHash<int, QByteArray> ContactListModel::roleNames() const
{
    static const QHash<int, QByteArray> names = row_roles::names<ContactCacheRow>();
    return names;
}

QVariant ContactListModel::itemData(const ContactCacheRow& item, int role) const
{
    return row_roles::value(item, role);
}
