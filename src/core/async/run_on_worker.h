#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// Runs a blocking job (disk work) on a thread of `pool` and gives its outcome as a future
// that a coroutine can `co_await` on its own thread. An exception thrown by the job is
// rethrown at the `co_await`. A pool limited to one thread runs its jobs in call order.
template <typename F, typename R = std::invoke_result_t<F>>
QFuture<R> runOnWorker(QThreadPool* pool, F job)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    pool->start([promise, job = std::move(job)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                job();
            } else {
                promise->addResult(job());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
