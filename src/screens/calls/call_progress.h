#pragma once

#include "features/calls/domain/call.h"
#include "features/calls/domain/rtc_call_state.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CallRingbackService;
class Clock;
class ClockTimer;
class MeshWebrtcCallService;

/// Where the call of the call screen stands: it starts the call engine (as the caller when
/// the user started the call, else as a callee), follows the engine's state and phase, keeps
/// the ringback tone in step with them, counts the duration from the first connection, and
/// words all of it as the status line ("Chamando…", "Conectando…", the duration,
/// "Recusada" once the main peer declined, "Encerrada"; a call that ended because the
/// microphone or the camera could not be used says why, such as "Nenhuma câmera
/// encontrada.").
class CallProgress : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    struct Parts {
        std::shared_ptr<MeshWebrtcCallService> engine;
        std::shared_ptr<CallRingbackService> ringback;
        std::shared_ptr<Clock> clock;
    };

    /// `peer` is the call's main peer, the one whose decline ends it as declined.
    CallProgress(Parts parts, Call call, QString me, QString peer, QObject* parent = nullptr);
    /// Stops the ringback tone.
    ~CallProgress() override;

    /// Starts the engine for the call and follows it.
    void start();

    RtcCallState state() const { return m_state; }
    bool connected() const { return m_state == RtcCallState::Connected; }
    QString statusLabel() const;
    /// "connecting", "connected" or "ended".
    QString stateName() const;

    /// `username` declined the call.
    void noteDeclined(const QString& username);

signals:
    /// The engine reported a state; the duration and the tone already follow it.
    void stateChanged(RtcCallState state);
    /// The phase changed.
    void changed();
    /// Another second of the duration.
    void ticked();

private:
    void onEngineState(RtcCallState state);
    void syncRingback();

    Parts m_parts;
    Call m_call;
    QString m_me;
    QString m_peer;
    bool m_isCaller = false;
    RtcCallState m_state = RtcCallState::Connecting;
    RtcPhase m_phase = RtcPhase::Preparing;
    bool m_declined = false;
    /// Why the engine could not capture, read when the call ended (empty when it could).
    QString m_failure;
    std::optional<qint64> m_connectedAtMs;
    std::unique_ptr<ClockTimer> m_durationTimer;
    qint64 m_elapsedSeconds = 0;
};
