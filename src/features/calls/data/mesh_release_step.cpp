/*
 * Waits for a release step only up to a deadline and turns its failure into a log line, so the
 * caller can go on to the next step.
 */
#include "features/calls/data/mesh_release_step.h"

#include "core/async/within_deadline.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"

namespace {

// Gives a void step a value, so that an empty result from the deadline can only mean time ran out.
QCoro::Task<bool> meshReleaseStepDone(QCoro::Task<> step)
{
    co_await std::move(step);
    co_return true;
}

} // namespace

QCoro::Task<> MeshReleaseStep::run(std::shared_ptr<Clock> clock, QCoro::Task<> step)
{
    try {
        auto bounded = withinDeadline(meshReleaseStepDone(std::move(step)), std::move(clock), kLimit);
        const std::optional<bool> done = co_await bounded;
        if (!done)
            appLog().d(QStringLiteral("[call] passo de encerramento abandonado após 3 s"));
    } catch (...) {
        appLog().d(QStringLiteral("[call] passo de encerramento falhou: %1")
                       .arg(ErrorCause::describeException(std::current_exception())));
    }
}
