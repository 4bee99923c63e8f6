/*
 * Repeats a send in a loop that catches only `HttpError`; any other exception leaves through the
 * `co_await` at once. Between attempts the loop asks the stop check and sleeps on the clock.
 * `_falhaDeTransporte` is separate from the loop: it sorts a failure that a caller already holds.
 */
#include "features/chat/data/send_retry_policy.h"

#include "core/errors/app_exception.h"
#include "core/errors/http_error.h"
#include "core/errors/network_failure.h"
#include "core/logger/app_logger.h"

SendRetryPolicy::SendRetryPolicy(std::shared_ptr<Clock> clock, std::function<bool()> stopped)
    : m_clock(std::move(clock))
    , m_stopped(std::move(stopped))
{
}

QCoro::Task<QJsonObject> SendRetryPolicy::run(Attempt attempt) const
{
    // The static coroutine owns copies of the clock, the stop check and the attempt, so a send
    // suspended in a pause does not need this policy object to exist.
    return runAttempts(m_clock, m_stopped, std::move(attempt));
}

QCoro::Task<QJsonObject> SendRetryPolicy::runAttempts(std::shared_ptr<Clock> clock, std::function<bool()> stopped,
                                                      Attempt attempt)
{
    for (int n = 1;; ++n) {
        // Carries the failure out of the handler, since `co_await` is not allowed inside a catch
        // block.
        std::exception_ptr failure;
        try {
            QCoro::Task<QJsonObject> running = attempt();
            co_return co_await running;
        } catch (const HttpError&) {
            // Only the HTTP client's own failures are worth another attempt.
            failure = std::current_exception();
        }
        // Tested before the pause, so the third failure is raised without a wait: three failed
        // attempts sleep 2000 + 4000 ms in all.
        if (n >= kMaxAttempts || (stopped && stopped()))
            std::rethrow_exception(failure);
        AppLogger::instance().w(QStringLiteral("[chat] envio falhou (tentativa %1/%2) — repetindo").arg(n).arg(kMaxAttempts),
                                failure);
        QCoro::Task<> pause = clock->sleep(waitAfter(n));
        co_await pause;
        // Stopped during the pause (the session ended): the send ends as the last attempt did.
        if (stopped && stopped())
            std::rethrow_exception(failure);
    }
}

bool SendRetryPolicy::_falhaDeTransporte(const std::exception_ptr& error)
{
    // Rethrowing a null `exception_ptr` is undefined behaviour, so no error is answered here as no
    // transport failure.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkException&) {
        return true;
    } catch (const HttpError& e) {
        switch (e.kind()) {
        case HttpErrorKind::ConnectionTimeout:
        case HttpErrorKind::SendTimeout:
        case HttpErrorKind::ReceiveTimeout:
        case HttpErrorKind::ConnectionError:
            return true;
        case HttpErrorKind::Other:
            // With a response the server was evidently reached, so the failure is not one of
            // transport.
            return !e.hasResponse();
        case HttpErrorKind::BadCertificate:
        case HttpErrorKind::BadResponse:
        case HttpErrorKind::Cancelled:
            return false;
        }
        return false;
    } catch (const std::exception& e) {
        // Failures from outside the HTTP client still count when they are socket errors.
        return isSocketError(e);
    } catch (...) {
        return false;
    }
}
