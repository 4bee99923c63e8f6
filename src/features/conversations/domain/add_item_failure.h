#pragma once

#include <QString>

/// One conversation that could not be added to a custom list, and why.
struct AddItemFailure {
    QString target;  // the target key ("dm:<user>", "group:<id>")
    QString message; // user-facing reason

    friend bool operator==(const AddItemFailure&, const AddItemFailure&) = default;
};
