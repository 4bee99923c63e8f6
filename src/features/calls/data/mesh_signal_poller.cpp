/*
 * Turns clock ticks into server polls: each poll fetches the signals after a cursor and hands them
 * one by one to the apply callback, and polls whose tick number divides by six also ask for the
 * call's state and hang up when it has ended. An in-flight flag keeps the polls of one call from
 * overlapping. A poll remembers the call's generation before its first wait, so on resuming it can
 * tell whether its call is still the current one.
 */
#include "features/calls/data/mesh_signal_poller.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "features/calls/data/call_signaling.h"
#include "features/calls/data/calls_api.h"

#include <QPointer>

#include <algorithm>

MeshSignalPoller::MeshSignalPoller(Parts parts)
    : m_parts(std::move(parts))
{
}

MeshSignalPoller::~MeshSignalPoller() = default;

void MeshSignalPoller::start()
{
    m_timer = m_parts.clock->createTimer();
    m_tick = 0;
    m_cursor = 0;
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] { detached(poll(), QStringLiteral("[call] poll de sinais")); });
    m_timer->start(kInterval);
    detached(poll(), QStringLiteral("[call] poll de sinais"));
}

void MeshSignalPoller::stop()
{
    m_timer.reset();
    m_inFlight = false;
    m_tick = 0;
    m_cursor = 0;
}

QCoro::Task<> MeshSignalPoller::poll()
{
    if (!m_parts.context.call || m_inFlight)
        co_return;
    // Ticks that find a poll in flight are not counted. Once connected, only ticks 3, 6, 9 and so
    // on go further, so the state check on multiples of 6 is still reached.
    ++m_tick;
    if (m_parts.context.connected && m_tick % 3 != 0)
        co_return;
    QPointer<MeshSignalPoller> self(this);
    auto polling = pollOnce();
    co_await polling;
    if (self)
        emit settled();
}

QCoro::Task<> MeshSignalPoller::pollOnce()
{
    QPointer<MeshSignalPoller> self(this);
    const MeshCallContext& context = m_parts.context;
    const quint64 generation = context.generation;
    const int tick = m_tick;
    const qint64 callId = context.call->id;
    m_inFlight = true;
    try {
        const std::shared_ptr<CallSignaling> signaling = m_parts.signaling();
        auto polling = signaling->poll(callId, m_cursor);
        const QList<CallSignal> batch = co_await polling;
        if (!self || !context.isCurrent(generation))
            co_return;
        qint64 highest = m_cursor;
        bool held = false;
        for (const CallSignal& signal : batch) {
            if (!context.call || context.call->id != callId || context.generation != generation) {
                // The flag is released only under the same generation; under a newer one it may
                // already belong to the next call's poll.
                if (context.generation == generation)
                    m_inFlight = false;
                co_return;
            }
            auto applying = m_parts.apply(signal);
            const bool applied = co_await applying;
            if (!self)
                co_return;
            if (!applied)
                held = true;
            highest = std::max(highest, signal.signalId);
        }
        if (!context.isCurrent(generation))
            co_return;
        // One held signal keeps the cursor back for the whole batch: with the cursor at 10 and
        // signal 12 held out of 11, 12 and 13, it stays at 10, and the next poll asks from 10
        // again.
        if (!held && highest > m_cursor)
            m_cursor = highest;
        if (tick % 6 == 0) {
            const std::shared_ptr<CallsApi> calls = m_parts.callsApi();
            auto asking = calls->estado(callId);
            const Call server = co_await asking;
            if (!self || !context.isCurrent(generation))
                co_return;
            if (context.call->id == callId && server.state == CallState::Ended) {
                // Released here because this path returns before the release at the end.
                m_inFlight = false;
                co_await m_parts.hangup();
                co_return;
            }
        }
    } catch (...) {
        appLog().d(QStringLiteral("poll de sinais falhou: %1").arg(ErrorCause::describeException(std::current_exception())));
        if (!self)
            co_return;
    }
    if (context.generation == generation)
        m_inFlight = false;
}
