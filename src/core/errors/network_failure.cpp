/*
 * Sorts a refresh failure into one of two texts, offline or retry. The overloads for exception_ptr
 * and ErrorCause unwrap their argument and hand it on until the std::exception overload decides by
 * type: NetworkException, then HttpError, then a socket error. Whatever is empty or not recognised
 * gets the retry text.
 */
#include "core/errors/network_failure.h"

#include "core/errors/app_exception.h"
#include "core/errors/http_error.h"

#include <system_error>

QString refreshFailureOfflineText()
{
    return QStringLiteral("Sem ligação. Mostrando as conversas guardadas no aparelho.");
}

QString refreshFailureRetryText()
{
    return QStringLiteral("Não foi possível atualizar. Tente novamente.");
}

bool isSocketError(const std::exception& error)
{
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    if (!system)
        return false;
    const std::error_code& code = system->code();
    // Another category may use the same number for an unrelated error, so its codes are turned
    // away before the cast.
    if (code.category() != std::system_category() && code.category() != std::generic_category())
        return false;
    // The failures of connecting a socket; file-system and other OS errors are not.
    switch (static_cast<std::errc>(code.value())) {
    case std::errc::connection_refused:
    case std::errc::connection_reset:
    case std::errc::connection_aborted:
    case std::errc::network_down:
    case std::errc::network_unreachable:
    case std::errc::network_reset:
    case std::errc::host_unreachable:
    case std::errc::timed_out:
    case std::errc::not_connected:
    case std::errc::address_not_available:
    case std::errc::broken_pipe:
        return true;
    default:
        return false;
    }
}

QString describeRefreshFailure(const std::exception& error)
{
    bool offline = false;
    if (dynamic_cast<const NetworkException*>(&error)) {
        offline = true;
    } else if (const auto* http = dynamic_cast<const HttpError*>(&error)) {
        switch (http->kind()) {
        case HttpErrorKind::ConnectionTimeout:
        case HttpErrorKind::SendTimeout:
        case HttpErrorKind::ReceiveTimeout:
        case HttpErrorKind::ConnectionError:
            offline = true;
            break;
        case HttpErrorKind::Other:
            // The kind alone does not tell whether the server was reached; a reply proves it was,
            // so only its absence counts as offline.
            offline = !http->hasResponse();
            break;
        case HttpErrorKind::BadCertificate:
        case HttpErrorKind::BadResponse:
        case HttpErrorKind::Cancelled:
            break;
        }
    } else {
        offline = isSocketError(error);
    }
    return offline ? refreshFailureOfflineText() : refreshFailureRetryText();
}

QString describeRefreshFailure(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it is answered first.
    if (!error)
        return refreshFailureRetryText();
    try {
        // Rethrowing recovers the typed exception. A thrown value not derived from std::exception
        // falls through to the retry text.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeRefreshFailure(e);
    } catch (...) {
    }
    return refreshFailureRetryText();
}

QString describeRefreshFailure(const ErrorCause& error)
{
    if (error.hasException())
        return describeRefreshFailure(error.exception());
    return refreshFailureRetryText();
}
