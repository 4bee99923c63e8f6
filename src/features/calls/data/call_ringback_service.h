#pragma once

#include "features/calls/data/ringback_tone.h"
#include "features/calls/domain/rtc_call_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

/// Plays the ringback tone while the caller waits for an answer. Start and stop requests
/// only record the wish and queue one application; applications run strictly one after
/// another, each bringing the tone in line with the latest wish, so the tone never plays on
/// after a stop and a stop during loading keeps it from ever playing.
class CallRingbackService : public QObject {
    Q_OBJECT
public:
    using Fabrica = std::function<std::unique_ptr<RingbackTone>()>;

    explicit CallRingbackService(Fabrica fabrica, QObject* parent = nullptr);
    ~CallRingbackService() override;

    /// start for a caller whose call is connecting and ringing; stop otherwise.
    QCoro::Task<> sincronizar(bool isCaller, RtcPhase phase, RtcCallState state);
    QCoro::Task<> start();
    QCoro::Task<> stop();
    /// Stops a playing tone and releases it; later requests do nothing.
    QCoro::Task<> dispose();

    bool tocando() const { return _tocando; }

private:
    struct Link;

    QCoro::Task<> _enfileirar();
    QCoro::Task<> drainQueue();
    QCoro::Task<> _aplicar();
    QCoro::Task<bool> _seguro(QCoro::Task<> action);

    Fabrica _fabrica;
    std::unique_ptr<RingbackTone> _tom;
    bool _desejado = false;
    bool _tocando = false;
    bool _descartado = false;
    /// The chain: the applications asked for and not yet done, oldest first, and whether
    /// one runs.
    QList<std::shared_ptr<Link>> m_pending;
    bool m_draining = false;
};
