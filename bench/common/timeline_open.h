#pragma once

#include "data/local/app_database.h"
#include "screens/chat/timeline_model.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>

/// One open of a conversation in a new timeline model: how long from setting the model's
/// conversation to its first rows inserted, and how many rows came. The thread sleeps in its
/// event loop meanwhile and wakes once for the page, as the application's does; the clock
/// stops as the model announces the rows (leaving this nested loop afterwards is not
/// counted). None when no rows came within `timeoutMs`.
struct TimelineOpen {
    double micros = 0;
    int rows = 0;
};

inline std::optional<TimelineOpen> openTimeline(const std::shared_ptr<AppDatabase>& db, qint64 conversationId,
                                                int timeoutMs = 10000)
{
    TimelineModel model;
    model.setDatabase(db);
    QEventLoop loop;
    QElapsedTimer timer;
    qint64 insertedNs = -1;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &loop, [&] {
        insertedNs = timer.nsecsElapsed();
        loop.quit();
    });
    // A timer of this scope: it is gone when the open returns. (A single-shot timer made by
    // QTimer::singleShot would be deleted later, in the next open's loop, where its removal
    // from the thread's timers (a list that grows with the timers not yet deleted) was timed.)
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    timer.start();
    model.setConversationId(conversationId);
    loop.exec();
    if (insertedNs < 0)
        return std::nullopt;
    return TimelineOpen{double(insertedNs) / 1e3, model.rowCount()};
}
