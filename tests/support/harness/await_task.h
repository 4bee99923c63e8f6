#pragma once

#include <QCoro/QCoroTask>

#include <concepts>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to completion in a nested event loop and returns its value, rethrowing its
// exception. (QCoro's own waitFor never returns when the task throws.)

namespace kova_test_detail {

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>* value, std::exception_ptr* error)
{
    try {
        value->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr* error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

// An awaitable that is not a task (one a coroutine awaits directly), run as a task.
template <typename A>
concept PlainAwaitable = requires(A a, std::coroutine_handle<> h) {
    { a.await_ready() } -> std::convertible_to<bool>;
    a.await_suspend(h);
    a.await_resume();
};

template <typename A>
auto asTask(A awaitable) -> QCoro::Task<decltype(awaitable.await_resume())>
{
    co_return co_await awaitable;
}

} // namespace kova_test_detail

template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        std::exception_ptr error;
        QCoro::waitFor(kova_test_detail::captureVoid(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        std::exception_ptr error;
        QCoro::waitFor(kova_test_detail::capture(std::move(task), &value, &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

template <kova_test_detail::PlainAwaitable A>
auto awaitTask(A awaitable)
{
    return awaitTask(kova_test_detail::asTask(std::move(awaitable)));
}
