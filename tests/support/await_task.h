#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Blocks on a task like QCoro::waitFor, but also when the task fails: QCoro 0.8's waitFor
// never returns from a task that throws. The failure is rethrown here instead.

namespace await_task_detail {

template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> capture(QCoro::Task<T> task)
{
    try {
        co_return std::pair<std::optional<T>, std::exception_ptr>{co_await std::move(task), nullptr};
    } catch (...) {
        co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, std::current_exception()};
    }
}

struct Failure {
    std::exception_ptr error;
};

inline QCoro::Task<Failure> captureVoid(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
        co_return Failure{};
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
}

} // namespace await_task_detail

template <typename T>
T awaitTask(QCoro::Task<T>&& task)
{
    if constexpr (std::is_void_v<T>) {
        if (std::exception_ptr error = QCoro::waitFor(await_task_detail::captureVoid(std::move(task))).error)
            std::rethrow_exception(error);
    } else {
        auto [value, error] = QCoro::waitFor(await_task_detail::capture<T>(std::move(task)));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}
