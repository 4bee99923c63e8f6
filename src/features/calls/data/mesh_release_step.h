#pragma once

#include "core/time/clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

/// One step of releasing a call (closing a connection, stopping a track, disposing a
/// stream), bounded in time so a stack that hangs cannot hold the teardown.
class MeshReleaseStep {
public:
    static constexpr std::chrono::milliseconds kLimit{3000};

    /// Runs `step` for at most kLimit on `clock`; a step that fails or runs over is logged
    /// and left (it runs on by itself).
    static QCoro::Task<> run(std::shared_ptr<Clock> clock, QCoro::Task<> step);

    /// `release` of `object`, holding the object until the step ends: a step the engine
    /// stops waiting for runs on, and must not find its object gone.
    template <typename Object>
    static QCoro::Task<> holding(std::shared_ptr<Object> object, QCoro::Task<> (Object::*release)())
    {
        co_await (object.get()->*release)();
    }
};
