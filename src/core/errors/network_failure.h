#pragma once

#include "core/result/error_cause.h"

#include <QString>

#include <exception>

// The words a list screen shows when refreshing it failed: "no connection, showing what is
// stored on the device" when the connection was never made or timed out, "try again" for
// everything else (the server answered badly, the request was cancelled, anything unknown).

/// The text for a failed connection.
QString refreshFailureOfflineText();
/// The text for any other failure.
QString refreshFailureRetryText();

QString describeRefreshFailure(const std::exception& error);
QString describeRefreshFailure(const std::exception_ptr& error);
QString describeRefreshFailure(const ErrorCause& error);

/// True for an operating-system socket error, meaning the connection was not made.
bool isSocketError(const std::exception& error);
