/*
 * Describes the contacts table and converts between it and its typed objects: map() turns a result
 * row into a ContactCacheRow, and validateIntegrity() checks the writes taken from a companion.
 * Both rely on the one shared definition.
 */
#include "data/local/contacts_cache.h"

namespace {

// The order here is the column order that reads and ColumnWrite indexes refer to. The entries
// ending in `nullptr, 3` have no default and come with the upgrade to schema version 3, so they
// are nullable: rows stored earlier have no value for them.
std::vector<ColumnDefinition> contactColumns()
{
    using T = SqlType;
    return {
        {"id", "id", T::Integer, false},
        {"owner_name", "ownerName", T::Text, false},
        {"contact_name", "contactName", T::Text, false},
        {"display_name", "displayName", T::Text, true, nullptr, 3},
        {"avatar", "avatar", T::Text, true, nullptr, 3},
        {"status", "status", T::Text, false},
        {"request_message", "requestMessage", T::Text, true},
        {"notes", "notes", T::Text, true},
        {"last_msg_ts", "lastMsgTs", T::Integer, true},
        {"unread_count", "unreadCount", T::Integer, false, "0"},
    };
}

} // namespace

ContactsCache::ContactsCache()
    : TableDefinition(CacheTable::ContactsCache, "contacts_cache", contactColumns(), "id")
{
}

const ContactsCache& ContactsCache::instance()
{
    // Built on the first call; C++ makes that initialisation happen once even when several threads
    // call together.
    static const ContactsCache table;
    return table;
}

ContactCacheRow ContactsCache::map(const SqlStatement& statement) const
{
    return row_reflection::read<ContactCacheRow>(statement);
}

QStringList ContactsCache::validateIntegrity(const ContactsCacheCompanion& companion, bool isInserting) const
{
    return validate(row_reflection::writesOf(companion), isInserting);
}

const TableDefinition& ContactsCacheCompanion::table() { return ContactsCache::instance(); }
