/*
 * Rethrows the stored exception to sort it by type.
 */
#include "core/result/call_result.h"

#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"

Err callFailure(const std::exception_ptr& error, const QString& fixedText, const QString& logText)
{
    try {
        // `error` must not be null, since rethrowing a null exception_ptr is undefined.
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return Err(e.message(), ErrorCause::fromException(error));
    } catch (...) {
    }
    AppLogger::instance().w(logText, error);
    return Err(fixedText, ErrorCause::fromException(error));
}
