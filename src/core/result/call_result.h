#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

// A repository's call as a Result, for the repositories whose every failure the user reads
// either in the server's own words or as the operation's fixed text.

/// The Err of a failed call. An AppException (a refusal or an unexpected reply, already
/// worded for the user) gives its message and is not logged; any other failure (no
/// connection, a status of 500 or more, a malformed value, a cache failure) gives
/// `fixedText` and is logged as the warning `logText` with the failure. The failure is the
/// cause either way.
Err callFailure(const std::exception_ptr& error, const QString& fixedText, const QString& logText);

/// Awaits `call` and answers Ok with its value, or the Err of `callFailure`. Nothing is
/// retried. The call must need nothing of its caller once it has started.
template <typename T>
QCoro::Task<Result<T>> resultOfCall(QCoro::Task<T> call, QString fixedText, QString logText)
{
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            co_return Ok();
        } else {
            T value = co_await std::move(call);
            co_return Ok(std::move(value));
        }
    } catch (...) {
        error = std::current_exception();
    }
    co_return callFailure(error, fixedText, logText);
}
