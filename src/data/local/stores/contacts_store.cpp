/*
 * Reads and writes contacts_cache through the CacheOperations it is given, which must outlive the
 * store. Reads return whole cache rows, except for the name list, which steps its own statement.
 * Writes either replace rows one contact at a time inside a transaction or clear the table with
 * one delete.
 */
#include "data/local/stores/contacts_store.h"

#include "data/local/contacts_cache.h"
#include "data/local/contacts_cache_companion.h"

ContactsStore::ContactsStore(CacheOperations& ops)
    : m_ops(ops)
{ }

QStringList ContactsStore::names()
{
    static const QString sql = QStringLiteral("SELECT \"contact_name\" FROM \"contacts_cache\"");
    SqlStatement& st = m_ops.statement(sql);
    CacheOperations::StatementScope scope {st};
    QStringList names;
    while (st.step()) {
        // A name made only of spaces trims to nothing and is left out; equal names are not merged.
        const QString name = st.text(0).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void ContactsStore::upsert(const QList<ContactWrite>& contacts)
{
    if (contacts.isEmpty())
        return;
    m_ops.inTransaction([&](CacheOperations& ops) {
        for (const ContactWrite& w : contacts) {
            ContactsCacheCompanion c;
            c.id = w.id;
            c.ownerName = w.ownerName;
            c.contactName = w.contactName;
            // fromOptional makes an empty optional a null to store, so the old value does not
            // survive.
            c.displayName = Value<QString>::fromOptional(w.displayName);
            c.avatar = Value<QString>::fromOptional(w.avatar);
            c.status = w.status;
            c.requestMessage = Value<QString>::fromOptional(w.requestMessage);
            c.notes = Value<QString>::fromOptional(w.notes);
            c.lastMsgTs = Value<qint64>::fromOptional(w.lastMsgTs);
            c.unreadCount = w.unreadCount;
            // A later contact with the same id replaces the one just written.
            ops.insertOrReplace(c);
        }
    });
}

QList<ContactCacheRow> ContactsStore::all()
{
    static const QString sql = ContactsCache::instance().selectSql();
    return m_ops.selectRows<ContactCacheRow>(sql, [](SqlStatement&) {});
}

QList<ContactCacheRow> ContactsStore::byIds(const QList<qint64>& ids)
{
    // The ids arrive as one JSON array in a single parameter, so the SQL text stays the same
    // however many there are.
    static const QString sql =
        ContactsCache::instance().selectSql() + QStringLiteral(" WHERE \"id\" IN (SELECT value FROM json_each(?))");
    return m_ops.rowsByIds<ContactCacheRow>(sql, ids);
}

void ContactsStore::removeAll()
{
    // With a WHERE, the rows are deleted (and reported) one by one.
    static const QString sql = QStringLiteral("DELETE FROM \"contacts_cache\" WHERE 1");
    m_ops.writeRows(sql, CacheTable::ContactsCache);
}
