#pragma once

#include "data/local/contact_cache_row.h"
#include "data/local/contacts_cache_companion.h"
#include "data/local/table_definition.h"

#include <QStringList>

class SqlStatement;

/// The table contacts_cache: one row per contact entry as the server lists it.
class ContactsCache final : public TableDefinition {
public:
    static const ContactsCache& instance();

    /// Reads a row whose result columns are this table's columns in column order.
    ContactCacheRow map(const SqlStatement& statement) const;

    /// The problems of a write, each as "<field>: <reason>"; empty when it is valid.
    QStringList validateIntegrity(const ContactsCacheCompanion& companion, bool isInserting) const;

private:
    ContactsCache();
};
