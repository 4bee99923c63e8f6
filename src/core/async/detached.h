#pragma once

#include "core/logger/app_logger.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <concepts>
#include <exception>
#include <type_traits>
#include <utility>

/// The exact line a detached task's failure is logged with, for lines whose words and level
/// are fixed ("[chat] markDelivered falhou" at debug level, "Falha ao enviar texto" as an
/// error). A plain tag logs the warning "<tag> failed" instead.
struct FailureLine {
    enum class Level { Debug, Warning, Error };
    QString text;
    Level level = Level::Warning;

    static FailureLine debug(QString text) { return {std::move(text), Level::Debug}; }
    static FailureLine warning(QString text) { return {std::move(text), Level::Warning}; }
    static FailureLine error(QString text) { return {std::move(text), Level::Error}; }
};

namespace detached_detail {

inline void logFailure(const FailureLine& line, std::exception_ptr error)
{
    if (line.level == FailureLine::Level::Debug)
        appLog().d(line.text, error);
    else if (line.level == FailureLine::Level::Error)
        appLog().e(line.text, error);
    else
        appLog().w(line.text, error);
}

inline FailureLine taggedFailure(const QString& tag)
{
    return FailureLine::warning(tag + QStringLiteral(" failed"));
}

template <typename T>
struct IsTask : std::false_type {};
template <typename T>
struct IsTask<QCoro::Task<T>> : std::true_type {};

template <typename T>
QCoro::Task<> watchTask(QCoro::Task<T> task, FailureLine onFailure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logFailure(onFailure, std::current_exception());
    }
}

// `start` lives in this frame until the task it starts has finished, so a coroutine lambda's
// captures stay valid while it runs.
template <typename F>
QCoro::Task<> watchStart(F start, FailureLine onFailure)
{
    try {
        co_await start();
    } catch (...) {
        logFailure(onFailure, std::current_exception());
    }
}

} // namespace detached_detail

/// Lets a started task run on by itself, with nobody awaiting it. Its failure is logged once,
/// as a warning "<tag> failed" with the error ("[ws-router] sidebar refresh failed"); its
/// value, if any, is dropped. The caller returns at once; the task keeps running after it.
template <typename T>
void detached(QCoro::Task<T> task, FailureLine onFailure)
{
    [[maybe_unused]] QCoro::Task<> running = detached_detail::watchTask(std::move(task), std::move(onFailure));
}

template <typename T>
void detached(QCoro::Task<T> task, const QString& tag)
{
    detached(std::move(task), detached_detail::taggedFailure(tag));
}

/// Starts the task that `start()` returns (at once, before this returns) and lets it run on as
/// the overload above does. What `start` throws before it hands over its task is logged the
/// same way, so one call covers reading a collaborator and starting its work. `start` is kept
/// until the task has finished: a coroutine lambda may capture what it uses (by value).
template <typename F>
    requires std::invocable<F&> && detached_detail::IsTask<std::invoke_result_t<F&>>::value
void detached(F start, FailureLine onFailure)
{
    [[maybe_unused]] QCoro::Task<> running = detached_detail::watchStart(std::move(start), std::move(onFailure));
}

template <typename F>
    requires std::invocable<F&> && detached_detail::IsTask<std::invoke_result_t<F&>>::value
void detached(F start, const QString& tag)
{
    detached(std::move(start), detached_detail::taggedFailure(tag));
}
