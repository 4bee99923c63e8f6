#pragma once

#include "data/local/cached_list_model.h"
#include "data/local/contact_cache_row.h"

/// What the contact list shows: every cached contact, in id order.
struct ContactListSource {
    using Item = ContactCacheRow;
    using SortKey = qint64;
    static constexpr CacheTable table = CacheTable::ContactsCache;

    static bool before(SortKey a, SortKey b) { return a < b; }
    qint64 key(const Item& item) const { return item.id; }
    SortKey sortKey(const Item& item) const { return item.id; }
    QList<Item> page(CacheOperations& ops, const std::optional<SortKey>& after, int limit) const;
    QList<Item> byKeys(CacheOperations& ops, const QList<qint64>& keys) const;
};

/// The cached contacts as a list model (roles: the row's fields), kept current row by row.
class ContactListModel final : public CachedListModel<ContactListSource> {
    Q_OBJECT
public:
    explicit ContactListModel(QObject* parent = nullptr);
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant itemData(const ContactCacheRow& item, int role) const override;
};
