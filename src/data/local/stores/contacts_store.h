#pragma once

#include "data/local/cache_operations.h"
#include "data/local/contact_cache_row.h"
#include "data/local/stores/contact_write.h"

#include <QList>
#include <QStringList>

/// The queries of contacts_cache, on the database worker (`ops.contacts()`).
class ContactsStore {
public:
    explicit ContactsStore(CacheOperations& ops);

    /// The contact names, trimmed, without empty ones.
    QStringList names();
    /// Writes every contact, each row whole, in one transaction; other rows are kept.
    void upsert(const QList<ContactWrite>& contacts);
    QList<ContactCacheRow> all();
    /// The rows among these ids, in no particular order.
    QList<ContactCacheRow> byIds(const QList<qint64>& ids);
    /// Deletes every contact, row by row.
    void removeAll();

private:
    CacheOperations& m_ops;
};
