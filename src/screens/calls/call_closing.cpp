/*
 * Closes a call with coroutines that run detached and finish by emitting leaveRequested. A path
 * claims the close by clearing m_closesOnEngineEnd: engineEnded and release do nothing once it is
 * cleared, while end is guarded by m_ending. This object can be destroyed while a coroutine waits,
 * so each one checks a QPointer before it touches the object again.
 */
#include "screens/calls/call_closing.h"

#include "core/async/detached.h"
#include "core/async/within_deadline.h"
#include "core/logger/app_logger.h"
#include "core/time/clock.h"
#include "features/calls/data/calls_repository.h"
#include "features/calls/data/mesh_webrtc_call_service.h"
#include "platform/channels/native_channel.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

CallClosing::CallClosing(Parts parts, qint64 callId, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_callId(callId)
{
}

CallClosing::~CallClosing() = default;

void CallClosing::end()
{
    if (m_ending)
        return;
    m_ending = true;
    // Cleared before the hang-up starts, so that an end the engine reports because of it does not
    // start the delayed close, and a later release does not hang up again.
    m_closesOnEngineEnd = false;
    detached(runEnd(), QStringLiteral("[call-ui] end"));
}

void CallClosing::engineEnded()
{
    if (!m_closesOnEngineEnd)
        return;
    m_closesOnEngineEnd = false;
    // The call was rung or answered at the server but never ran here: the server is told
    // this user left, so that it does not ring on at the others.
    if (!m_parts.engine->failure().isEmpty())
        detached(m_parts.calls->leave(m_callId), QStringLiteral("[call-ui] leave after a failed capture"));
    detached(runEngineEnded(), QStringLiteral("[call-ui] close after the end"));
}

void CallClosing::release()
{
    if (!m_closesOnEngineEnd)
        return;
    m_closesOnEngineEnd = false;
    detached(m_parts.engine->hangup(), QStringLiteral("[call-ui] hang-up on leaving"));
}

QCoro::Task<> CallClosing::runEnd()
{
    QPointer<CallClosing> self(this);
    // The coroutine keeps its own references and the id: when the screen goes during the hang-up,
    // the server can still be told without reading a member.
    const std::shared_ptr<MeshWebrtcCallService> engine = m_parts.engine;
    const std::shared_ptr<CallsRepository> calls = m_parts.calls;
    const qint64 callId = m_callId;
    try {
        auto hangingUp = engine->hangup();
        co_await hangingUp;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[call-ui] desligar falhou"), error);
        if (self)
            emit leaveRequested();
        co_return;
    }
    // Not awaited, so a slow server does not hold the screen open, and sent before the check of
    // self, so it goes out even when the screen is already gone.
    detached(calls->leave(callId), QStringLiteral("[call-ui] leave"));
    if (!self)
        co_return;
    auto stopping = stopNative(true);
    co_await stopping;
    if (self)
        emit leaveRequested();
}

QCoro::Task<> CallClosing::runEngineEnded()
{
    QPointer<CallClosing> self(this);
    const std::shared_ptr<Clock> clock = m_parts.clock;
    auto stopping = stopNative(false);
    co_await stopping;
    if (!self)
        co_return;
    std::unique_ptr<ClockTimer> pause = clock->createTimer();
    pause->setSingleShot(true);
    // The pause counts from the finished native stop, not from the engine's report: a stop of 200
    // ms makes the screen leave after about 1400 ms.
    pause->start(std::chrono::milliseconds(kRemoteEndCloseMs));
    co_await qCoro(pause.get(), &ClockTimer::timeout);
    if (self)
        emit leaveRequested();
}

// Members are read only before the first wait, so the object may go while the stop is pending.
// Exceptions from the channel lookup or the call end here, and the caller goes on to leave.
QCoro::Task<> CallClosing::stopNative(bool bounded)
{
    const QVariantMap arguments{{QStringLiteral("call_id"), QString::number(m_callId)}};
    const std::shared_ptr<Clock> clock = m_parts.clock;
    try {
        const std::shared_ptr<NativeChannel> channel = m_parts.nativeCall();
        if (bounded) {
            auto stopping = withinDeadline(channel->invokeMethod(QStringLiteral("stop"), arguments), clock,
                                           std::chrono::milliseconds(kNativeStopLimitMs));
            co_await stopping;
        } else {
            auto stopping = channel->invokeMethod(QStringLiteral("stop"), arguments);
            co_await stopping;
        }
    } catch (const std::exception&) {
        // Nothing rings natively on the desktop.
    }
}
