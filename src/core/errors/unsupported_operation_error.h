#pragma once

#include <QString>

#include <stdexcept>

/// An operation this platform does not offer.
class UnsupportedOperationError : public std::runtime_error {
public:
    explicit UnsupportedOperationError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};
