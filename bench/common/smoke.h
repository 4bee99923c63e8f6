#pragma once

// The smoke run of a benchmark: the test suite runs every benchmark program once with
// KOVA_BENCH_SMOKE set (bench/CMakeLists.txt), to show that each still works: a crash or a
// benchmark that reports an error fails the suite. A smoke run takes each benchmark at its
// smallest size and as few iterations as it needs to run every path it measures; its
// figures mean nothing.

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <cstdint>

/// Whether this process is a smoke run (KOVA_BENCH_SMOKE set). Safe before `main`: the
/// benchmarks' registrations ask it.
inline bool isSmokeRun()
{
    static const bool smoke = qEnvironmentVariableIsSet("KOVA_BENCH_SMOKE");
    return smoke;
}

/// `full` in a measuring run, `smoke` in a smoke run: a size, a count, iterations.
template <typename T>
T benchSize(T full, T smoke)
{
    return isSmokeRun() ? smoke : full;
}

/// For `->Apply(...)`: the benchmark runs with each of `Args` in a measuring run, and with
/// the first (the smallest) alone in a smoke run.
template <std::int64_t First, std::int64_t... More>
void benchArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(First);
    if (!isSmokeRun())
        (b->Arg(More), ...);
}

/// For `->Apply(...)` on a benchmark the library gives as many iterations as it needs: a
/// smoke run gives it `N`, enough for every path it takes turns between (see turns.h).
template <benchmark::IterationCount N>
void smokeIterations(benchmark::internal::Benchmark* b)
{
    if (isSmokeRun())
        b->Iterations(N);
}
