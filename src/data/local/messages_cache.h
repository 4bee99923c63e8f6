#pragma once

#include "data/local/message_cache_row.h"
#include "data/local/messages_cache_companion.h"
#include "data/local/table_definition.h"

#include <QStringList>

class SqlStatement;

/// The table messages_cache: one row per chat message, the server's messages and the user's own unsent ones.
class MessagesCache final : public TableDefinition {
public:
    static const MessagesCache& instance();

    /// Reads a row whose result columns are this table's columns in column order.
    MessageCacheRow map(const SqlStatement& statement) const;

    /// The problems of a write, each as "<field>: <reason>"; empty when it is valid.
    QStringList validateIntegrity(const MessagesCacheCompanion& companion, bool isInserting) const;

private:
    MessagesCache();
};
