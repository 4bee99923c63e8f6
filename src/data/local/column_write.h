#pragma once

#include <QStringView>
#include <QVarLengthArray>

#include <variant>

/// A value as it is bound to a statement: null, an integer or a text. Booleans are
/// stored as the integers 0 and 1. A text is a view of the write object's member: the
/// values of a write live only while the write object they were taken from is written.
using SqlValue = std::variant<std::monostate, qint64, QStringView>;

/// One present member of a write object: the index of its column in the table's column
/// order and the value it writes (which may be null).
struct ColumnWrite {
    int column;
    SqlValue value;
};

using ColumnWrites = QVarLengthArray<ColumnWrite, 32>;
