#pragma once

#include "features/conversations/domain/add_item_failure.h"

#include <QList>

/// The outcome of adding conversations to a custom list, item by item.
struct AddItemsResult {
    int added = 0;
    QList<AddItemFailure> failures;

    int total() const { return added + int(failures.size()); }
    bool allOk() const { return failures.isEmpty(); }
};
