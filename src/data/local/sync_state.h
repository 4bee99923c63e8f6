#pragma once

#include "data/local/sync_state_data.h"
#include "data/local/sync_state_companion.h"
#include "data/local/table_definition.h"

#include <QStringList>

class SqlStatement;

/// The table sync_state: synchronisation marks, one row per key.
class SyncState final : public TableDefinition {
public:
    static const SyncState& instance();

    /// Reads a row whose result columns are this table's columns in column order.
    SyncStateData map(const SqlStatement& statement) const;

    /// The problems of a write, each as "<field>: <reason>"; empty when it is valid.
    QStringList validateIntegrity(const SyncStateCompanion& companion, bool isInserting) const;

private:
    SyncState();
};
