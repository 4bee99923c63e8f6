#pragma once

#include "data/local/database_exception.h"

/// A write the cache refused before running any statement: a write object that failed
/// validation, or an input map holding a value of the wrong kind.
class InvalidDataException : public DatabaseException {
public:
    explicit InvalidDataException(const QString& message)
        : DatabaseException(message)
    {
    }
};
