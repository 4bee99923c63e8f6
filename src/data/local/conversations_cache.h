#pragma once

#include "data/local/conversation_cache_row.h"
#include "data/local/conversations_cache_companion.h"
#include "data/local/table_definition.h"

#include <QStringList>

class SqlStatement;

/// The table conversations_cache: one row per conversation of the sidebar.
class ConversationsCache final : public TableDefinition {
public:
    static const ConversationsCache& instance();

    /// Reads a row whose result columns are this table's columns in column order.
    ConversationCacheRow map(const SqlStatement& statement) const;

    /// The problems of a write, each as "<field>: <reason>"; empty when it is valid.
    QStringList validateIntegrity(const ConversationsCacheCompanion& companion, bool isInserting) const;

private:
    ConversationsCache();
};
