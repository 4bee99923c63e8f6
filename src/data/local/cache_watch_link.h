#pragma once

#include <QMutex>
#include <QPointer>
#include <QString>

#include <any>
#include <atomic>
#include <optional>

class CacheWatch;

/// The hand-over between the database worker, which re-runs a watch query, and the
/// watch object, which lives on the subscriber's thread. The worker publishes the newest
/// result; at most one delivery is queued to the watch at a time, and it takes whatever
/// is newest when it runs. Once the watch is gone, publishing does nothing.
class CacheWatchLink {
public:
    /// Made on the watch's thread.
    explicit CacheWatchLink(CacheWatch* watch);

    /// Worker side.
    void publishValue(std::any value);
    void publishError(const QString& message);
    bool isDetached() const { return m_detached.load(std::memory_order_acquire); }

    /// Watch side.
    struct Pending {
        std::optional<std::any> value;
        std::optional<QString> error;
    };
    Pending take();
    void detach();

private:
    void scheduleLocked();

    QMutex m_mutex;
    QPointer<CacheWatch> m_watch; // cleared under the mutex when the watch goes
    QObject* m_context;           // the watch's thread's callback context
    bool m_scheduled = false;
    Pending m_pending;
    std::atomic<bool> m_detached{false};
};
