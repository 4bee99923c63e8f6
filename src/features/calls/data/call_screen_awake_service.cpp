/*
 * Keeps the screen awake during a call through the switch function it was given. _wakelockAtivo
 * records whether switching on succeeded, so stop switches off only what start switched on.
 * Failures of the switch are logged and do not reach the caller.
 */
#include "features/calls/data/call_screen_awake_service.h"

#include "core/logger/app_logger.h"

CallScreenAwakeService::CallScreenAwakeService(AlternarWakelock alternarWakelock)
    : _alternarWakelock(std::move(alternarWakelock))
{
}

QCoro::Task<> CallScreenAwakeService::start(bool wantsProximity)
{
    // A copy in the coroutine frame keeps the callable and its captures valid while its task is
    // suspended.
    const AlternarWakelock alternar = _alternarWakelock;
    bool switched = false;
    try {
        auto switching = alternar(true);
        co_await switching;
        switched = true;
    } catch (...) {
        appLog().w(QStringLiteral("[call] wakelock on falhou"), std::current_exception());
    }
    if (switched)
        _wakelockAtivo = true;
    co_await setProximity(wantsProximity);
}

QCoro::Task<> CallScreenAwakeService::stop()
{
    co_await setProximity(false);
    if (!_wakelockAtivo)
        co_return;
    // Cleared before the await, so a second stop arriving meanwhile returns early and does not
    // switch off twice.
    _wakelockAtivo = false;
    const AlternarWakelock alternar = _alternarWakelock;
    try {
        auto switching = alternar(false);
        co_await switching;
    } catch (...) {
        appLog().d(QStringLiteral("[call] wakelock off falhou"), std::current_exception());
    }
}

QCoro::Task<> CallScreenAwakeService::setProximity(bool)
{
    co_return;
}
