/*
 * Runs the requests of the calls API and hands their outcome back as a Result, so callers branch
 * on a value instead of catching exceptions. The public operations start the API's task and pass
 * it with a log tag to guarded, which awaits it and does the logging. The recording flags stand
 * apart from this: they live in a hash here and send nothing to the server.
 */
#include "features/calls/data/calls_repository.h"

#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "features/calls/data/calls_api.h"

CallsRepository::CallsRepository(std::shared_ptr<CallsApi> api)
    : m_api(std::move(api))
{
}

// Static, so the coroutine holds no pointer to the repository. It owns the task it is given and
// awaits it inside the try, which is where an exception stored in that task comes out.
template <typename T>
QCoro::Task<Result<T>> CallsRepository::guarded(QString tag, QCoro::Task<T> call)
{
    try {
        // A void task yields nothing to store, so it needs a branch of its own; the untaken branch
        // is not compiled for that type.
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            co_return Ok();
        } else {
            T value = co_await std::move(call);
            co_return Ok(std::move(value));
        }
    } catch (const AppException& e) {
        // This handler must come before the catch-all, or the message meant for the user would be
        // replaced by the general one.
        AppLogger::instance().w(tag + QStringLiteral(" failed: ") + e.message());
        co_return Err(e.message(), ErrorCause::fromCurrentException());
    } catch (...) {
        AppLogger::instance().e(tag + QStringLiteral(" unexpected"), std::current_exception());
        co_return Err(QStringLiteral("Falha inesperada."), ErrorCause::fromCurrentException());
    }
}

// Every operation holds the API for the length of its request; nothing of the repository is
// touched after it starts.

QCoro::Task<Result<Call>> CallsRepository::ring(qint64 conversationId, CallKind kind, std::optional<QString> peer)
{
    return guarded<Call>(QStringLiteral("calls.ring"), m_api->ring(conversationId, kind, std::move(peer)));
}

QCoro::Task<Result<Call>> CallsRepository::answer(qint64 callId)
{
    return guarded<Call>(QStringLiteral("calls.answer"), m_api->answer(callId));
}

QCoro::Task<Result<void>> CallsRepository::decline(qint64 callId)
{
    return guarded<void>(QStringLiteral("calls.decline"), m_api->decline(callId));
}

QCoro::Task<Result<void>> CallsRepository::leave(qint64 callId)
{
    return guarded<void>(QStringLiteral("calls.leave"), m_api->leave(callId));
}

QCoro::Task<Result<Call>> CallsRepository::invite(qint64 callId, QString username)
{
    return guarded<Call>(QStringLiteral("calls.invite"), m_api->invite(callId, std::move(username)));
}

QCoro::Task<Result<QList<CallHistoryEntry>>> CallsRepository::fetchHistory(std::optional<QString> contact)
{
    return guarded<QList<CallHistoryEntry>>(QStringLiteral("calls.fetchHistory"), m_api->fetchHistory(std::move(contact)));
}

QCoro::Task<> CallsRepository::setRecording(qint64 callId, bool recording)
{
    // A second call for the same id overwrites the flag. Nothing is awaited, so the new value is
    // in place by the time the task is returned.
    m_recording.insert(callId, recording);
    co_return;
}
