#pragma once

#include "samples.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

/// Runs a benchmark's iterations inside one coroutine, each awaiting the task `start()`
/// gives, the way the application's coroutines await the cache (the history pager awaits
/// page after page in one coroutine): between two reads the thread sleeps in its event
/// loop and wakes once, for the result. Awaiting each task in a nested event loop of its
/// own would add a wake-up per iteration (the loop's quit) that the application never pays.
///
/// Each iteration is timed from the call to the coroutine's resumption with the result;
/// `check(result)` runs after the clock stops (and the result is freed after that), and
/// false from it ends the benchmark with `failure`. Each iteration's microseconds go to
/// `samples`.
/// Run it with awaitTask, which spins the one event loop until the last iteration.
template <typename Start, typename Check>
QCoro::Task<> awaitEachIteration(benchmark::State& state, Start start, Check check, const char* failure, Samples& samples)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto task = start(); // a named local: no temporary spans the suspension
        const auto result = co_await task;
        samples.add(double(timer.nsecsElapsed()) / 1e3);
        if (!check(result)) {
            state.SkipWithError(failure);
            break;
        }
    }
}
