#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

/// Runs the event loop until `done` holds; false after `timeoutMs`. Between checks it blocks
/// while there is nothing to do, unless `busy` asks it to poll (for a figure timed from
/// outside the loop, where the wake-up would count).
template <typename Done>
bool spinUntil(Done done, int timeoutMs = 10000, bool busy = false)
{
    const QEventLoop::ProcessEventsFlags flags =
        busy ? QEventLoop::AllEvents : QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents;
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        if (busy)
            QCoreApplication::processEvents(flags);
        else
            QCoreApplication::processEvents(flags, 50);
    }
    return true;
}
