#pragma once

#include "data/local/pending_outbox_data.h"
#include "data/local/table_definition.h"

#include <QStringList>

class SqlStatement;

/// The table pending_outbox: outgoing messages of an older design; created and emptied, never written or read.
class PendingOutbox final : public TableDefinition {
public:
    static const PendingOutbox& instance();

    /// Reads a row whose result columns are this table's columns in column order.
    PendingOutboxData map(const SqlStatement& statement) const;

private:
    PendingOutbox();
};
