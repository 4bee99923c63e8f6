#pragma once

#include "core/errors/app_exception.h"
#include "core/result/error_cause.h"
#include "core/result/result.h"

#include <exception>

/// The Err of a failure caught by a profile repository: an AppException's message, or the
/// text form of anything else; the failure is the cause.
inline Err profileErrFromCurrentException()
{
    const std::exception_ptr error = std::current_exception();
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return Err(e.message(), ErrorCause::fromException(error));
    } catch (...) {
    }
    return Err(ErrorCause::describeException(error), ErrorCause::fromException(error));
}
