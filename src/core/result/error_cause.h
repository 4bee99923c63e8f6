#pragma once

#include "core/result/text_form.h"

#include <QString>

#include <any>
#include <exception>

// What lies behind an Err: the exception that was caught, a domain value (such as the
// kind of a sign-in failure), a trace text, or nothing at all. Screens never show it;
// it is there for logs and for the code that needs to know what went wrong.
class ErrorCause {
public:
    /// No cause.
    ErrorCause() = default;

    /// The exception currently being handled. Call it inside a catch block.
    static ErrorCause fromCurrentException() { return fromException(std::current_exception()); }

    /// A caught exception, kept with its dynamic type.
    static ErrorCause fromException(std::exception_ptr exception);

    /// A plain value, shown by its text form.
    template <typename V>
    static ErrorCause ofValue(V value)
    {
        ErrorCause cause;
        cause.m_text = textForm(value);
        cause.m_value = std::move(value);
        return cause;
    }

    bool isEmpty() const { return !m_exception && !m_value.has_value(); }
    bool hasException() const { return static_cast<bool>(m_exception); }
    const std::exception_ptr& exception() const { return m_exception; }

    /// The held value or exception as `E`, or nullptr when it is not one. For an exception
    /// the pointer refers to the held exception object and stays valid as long as this
    /// cause (or a copy of it) lives.
    template <typename E>
    const E* as() const
    {
        if (const E* v = std::any_cast<E>(&m_value))
            return v;
        if (!m_exception)
            return nullptr;
        try {
            std::rethrow_exception(m_exception);
        } catch (const E& e) {
            return &e;
        } catch (...) {
        }
        return nullptr;
    }

    template <typename E>
    bool holds() const
    {
        return as<E>() != nullptr;
    }

    /// "null" when there is no cause; an exception's own text form otherwise.
    QString toString() const { return isEmpty() ? nullText() : m_text; }

    /// The text form of any exception: the class name and message of our own exceptions,
    /// what() of a standard one.
    static QString describeException(const std::exception_ptr& exception);
    static QString describeException(const std::exception& exception);
    /// The message a user may read: an exception of ours gives its message, a standard one
    /// its what(), anything else `otherwise`.
    static QString messageOf(const std::exception_ptr& exception, const QString& otherwise);

private:
    std::exception_ptr m_exception;
    std::any m_value;
    QString m_text;
};
