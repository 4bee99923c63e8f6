#pragma once

#include "core/result/error_cause.h"

#include <QString>

#include <exception>

// The error attached to a log line, reduced to its text when the line is made. Built
// implicitly from whatever a caller has at hand, so `logger.w("...", e)` just works.
class LoggedError {
public:
    LoggedError(const std::exception_ptr& error)
        : m_text(ErrorCause::describeException(error))
    {
    }
    LoggedError(const std::exception& error)
        : m_text(ErrorCause::describeException(error))
    {
    }
    LoggedError(const ErrorCause& cause)
        : m_text(cause.toString())
    {
    }
    LoggedError(QString text)
        : m_text(std::move(text))
    {
    }
    LoggedError(const char* text)
        : m_text(QString::fromUtf8(text))
    {
    }

    const QString& text() const { return m_text; }

private:
    QString m_text;
};
