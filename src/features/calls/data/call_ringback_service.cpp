/*
 * Brings a ringback tone in line with the latest wish through a queue of applications. start, stop
 * and dispose set _desejado, add a Link and wait for it; a single drainQueue loop runs _aplicar
 * for one link after another and wakes its waiter. Since the wish is read when an application runs
 * and not when it was queued, an outdated request does no harm.
 */
#include "features/calls/data/call_ringback_service.h"

#include "core/async/wake_signal.h"
#include "core/logger/app_logger.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

/// One queued application: done once it ran; its signal fires exactly once, then.
struct CallRingbackService::Link {
    bool done = false;
    WakeSignal wake;
};

CallRingbackService::CallRingbackService(Fabrica fabrica, QObject* parent)
    : QObject(parent)
    , _fabrica(std::move(fabrica))
{
}

CallRingbackService::~CallRingbackService() = default;

QCoro::Task<> CallRingbackService::sincronizar(bool isCaller, RtcPhase phase, RtcCallState state)
{
    // May be called on every state change: an application that finds the wish already met does
    // nothing.
    if (isCaller && state == RtcCallState::Connecting && phase == RtcPhase::Ringing)
        return start();
    return stop();
}

QCoro::Task<> CallRingbackService::start()
{
    if (_descartado)
        co_return;
    _desejado = true;
    auto queued = _enfileirar();
    co_await queued;
}

QCoro::Task<> CallRingbackService::stop()
{
    _desejado = false;
    auto queued = _enfileirar();
    co_await queued;
}

QCoro::Task<> CallRingbackService::dispose()
{
    QPointer<CallRingbackService> self(this);
    _desejado = false;
    auto queued = _enfileirar();
    co_await queued;
    if (!self)
        co_return;
    // Set only after the queued stop has run, because _aplicar returns early once this flag is set
    // and would leave the tone playing.
    _descartado = true;
    // The local owner keeps the tone alive until descartar has finished, while the service no
    // longer holds it.
    std::unique_ptr<RingbackTone> tom = std::move(_tom);
    if (tom) {
        RingbackTone* raw = tom.get();
        co_await _seguro(raw->descartar());
    }
}

QCoro::Task<> CallRingbackService::_enfileirar()
{
    auto link = std::make_shared<Link>();
    m_pending.append(link);
    // A running loop picks up the new link by itself; a second loop would let two applications
    // overlap.
    if (!m_draining)
        [[maybe_unused]] QCoro::Task<> draining = drainQueue();
    // The loop may finish the link before it first suspends. The signal has then already fired,
    // and waiting for it would never end.
    if (!link->done)
        co_await qCoro(&link->wake, &WakeSignal::fired);
}

QCoro::Task<> CallRingbackService::drainQueue()
{
    QPointer<CallRingbackService> self(this);
    m_draining = true;
    while (self && !m_pending.isEmpty()) {
        co_await _aplicar();
        // The service can be destroyed during any await or by a woken waiter, so self is tested
        // before members are used again.
        if (!self)
            co_return;
        const std::shared_ptr<Link> link = m_pending.takeFirst();
        link->done = true;
        link->wake.fire();
    }
    if (self)
        m_draining = false;
}

QCoro::Task<> CallRingbackService::_aplicar()
{
    if (_descartado)
        co_return;
    QPointer<CallRingbackService> self(this);
    if (_desejado && !_tocando) {
        if (!_tom)
            _tom = _fabrica();
        RingbackTone* tom = _tom.get();
        const bool ok = co_await _seguro(tom->carregar());
        if (!self)
            co_return;
        // Everything may have changed during loading. If start is followed by stop while carregar
        // runs, _desejado is false here, tocar is never called, and the stop's own application
        // finds nothing to do.
        if (ok && _desejado && !_descartado && _tom.get() == tom) {
            const bool playing = co_await _seguro(tom->tocar());
            if (self && playing)
                _tocando = true;
        }
        // A stop that arrives during tocar needs no handling here, as its application is queued
        // next and sees _tocando set.
        co_return;
    }
    if (!_desejado && _tocando) {
        _tocando = false;
        if (_tom)
            co_await _seguro(_tom->parar());
    }
}

// Turns a failed tone action into a logged false. An exception leaving _aplicar would end
// drainQueue with m_draining still true, and later requests would wait forever.
QCoro::Task<bool> CallRingbackService::_seguro(QCoro::Task<> action)
{
    try {
        co_await std::move(action);
        co_return true;
    } catch (...) {
        appLog().w(QStringLiteral("[call] ringback falhou"), std::current_exception());
    }
    co_return false;
}
