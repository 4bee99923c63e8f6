#pragma once

#include <QString>

#include <stdexcept>

/// The key-value store could not be read or written.
class KeyValueStoreError : public std::runtime_error {
public:
    explicit KeyValueStoreError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};
