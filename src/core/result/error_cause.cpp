/*
 * Turns exceptions into text, rethrowing a stored one to recover its type. A cause gets its text
 * once, on creation, and keeps the exception beside it for typed access.
 */
#include "core/result/error_cause.h"

#include "core/errors/app_exception.h"
#include "core/errors/http_error.h"

ErrorCause ErrorCause::fromException(std::exception_ptr exception)
{
    ErrorCause cause;
    // The text must be taken before the move below empties `exception`.
    cause.m_text = describeException(exception);
    cause.m_exception = std::move(exception);
    return cause;
}

QString ErrorCause::describeException(const std::exception_ptr& exception)
{
    if (!exception)
        return nullText();
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return describeException(e);
    } catch (...) {
    }
    return QStringLiteral("unknown exception");
}

QString ErrorCause::messageOf(const std::exception_ptr& exception, const QString& otherwise)
{
    if (!exception)
        return otherwise;
    try {
        // The AppException handler comes before the general one, so that its own message is used
        // rather than what().
        std::rethrow_exception(exception);
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return otherwise;
}

QString ErrorCause::describeException(const std::exception& exception)
{
    // The specific types are tried first; what() is the fallback for the rest.
    if (const auto* app = dynamic_cast<const AppException*>(&exception))
        return app->toString();
    if (const auto* http = dynamic_cast<const HttpError*>(&exception))
        return http->toString();
    return QString::fromUtf8(exception.what());
}
