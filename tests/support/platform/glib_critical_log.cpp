/*
 * Collects GLib's critical messages by replacing the process-wide default log handler while a
 * `GLibCriticalLog` lives. The object itself holds no data: handler and reader share one static
 * state, whose list is guarded by a mutex because messages may come from other threads.
 */
#include "support/platform/glib_critical_log.h"

#include <mutex>

#pragma push_macro("signals")
#undef signals
#include <glib.h>
#pragma pop_macro("signals")

namespace {

struct CriticalLogState {
    std::mutex lock;
    QStringList criticals;
    GLogFunc previous = nullptr;
};

CriticalLogState& criticalLogState()
{
    static CriticalLogState state;
    return state;
}

void recordCritical(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    CriticalLogState& state = criticalLogState();
    if (level & G_LOG_LEVEL_CRITICAL) {
        const std::scoped_lock lock(state.lock);
        // A message without a domain is kept as ": <message>".
        state.criticals.append(QString::fromUtf8(domain ? domain : "") + QStringLiteral(": ") + QString::fromUtf8(message));
        return;
    }
    state.previous(domain, level, message, nullptr);
}

} // namespace

GLibCriticalLog::GLibCriticalLog()
{
    CriticalLogState& state = criticalLogState();
    const std::scoped_lock lock(state.lock);
    // The state outlives each log, so criticals from an earlier one are dropped here.
    state.criticals.clear();
    state.previous = g_log_set_default_handler(recordCritical, nullptr);
    // `recordCritical` calls `previous` without a null check, so it needs a handler here.
    if (!state.previous)
        state.previous = g_log_default_handler;
}

GLibCriticalLog::~GLibCriticalLog()
{
    CriticalLogState& state = criticalLogState();
    const std::scoped_lock lock(state.lock);
    g_log_set_default_handler(state.previous, nullptr);
}

QStringList GLibCriticalLog::criticals() const
{
    CriticalLogState& state = criticalLogState();
    const std::scoped_lock lock(state.lock);
    return state.criticals;
}
