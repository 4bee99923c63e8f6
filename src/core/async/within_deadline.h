#pragma once

#include "core/async/wake_signal.h"
#include "core/time/clock.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace within_deadline_detail {

template <typename T>
struct Race {
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    WakeSignal wake;
    bool woken = false;

    // The waiter resumes from a queued call, so the task finishing and the limit passing in
    // one turn of the event loop must wake it once, not twice.
    void wakeOnce()
    {
        if (woken)
            return;
        woken = true;
        wake.fire();
    }
};

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Race<T>> race)
{
    try {
        race->value.emplace(co_await std::move(task));
    } catch (...) {
        race->error = std::current_exception();
    }
    race->settled = true;
    race->wakeOnce();
}

} // namespace within_deadline_detail

/// The task's value when it finishes within `limit` of the clock's time, absent when the
/// limit passes first; the task's failure within the limit is rethrown. A task that
/// answers after the limit runs on and its answer is dropped.
template <typename T>
QCoro::Task<std::optional<T>> withinDeadline(QCoro::Task<T> task, std::shared_ptr<Clock> clock,
                                             std::chrono::milliseconds limit)
{
    auto race = std::make_shared<within_deadline_detail::Race<T>>();
    // Left behind when the limit passes first; it then runs on by itself.
    [[maybe_unused]] QCoro::Task<> running = within_deadline_detail::settle(std::move(task), race);
    if (!race->settled) {
        std::unique_ptr<ClockTimer> timer = clock->createTimer();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &ClockTimer::timeout, &race->wake, [race] { race->wakeOnce(); });
        timer->start(limit);
        co_await qCoro(&race->wake, &WakeSignal::fired);
    }
    if (!race->settled)
        co_return std::nullopt;
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(race->value);
}
