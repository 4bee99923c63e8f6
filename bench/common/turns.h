#pragma once

#include "smoke.h"

#include <QtGlobal>

#include <cstddef>

/// Which of `sides` an iteration runs, when the sides of a comparison (raw SQLite and the
/// cache, or two cache sizes) take turns in blocks of iterations inside one benchmark. On a
/// virtual machine a core's speed changes from minute to minute: two sides timed one after
/// the other can meet different speeds and give ratios anywhere from 0.9x to 2.6x for the
/// same code. Taking turns gives both the same minutes.
/// Blocks rather than single iterations: a cache's worker stays awake for a moment after a
/// read, and alternating read by read would find it asleep, or another cache's worker still
/// awake on a core, every time, costs the application (one cache, reads in bursts) never
/// pays. Only the first read of a block wakes its worker.
/// A smoke run takes turns at every iteration, so that its few iterations reach every side.
inline qint64 turnBlock()
{
    return benchSize<qint64>(100, 1);
}

inline std::size_t turnOf(qint64 iteration, std::size_t sides)
{
    return std::size_t(iteration / turnBlock()) % sides;
}
