#pragma once

#include "core/time/clock.h"
#include "features/calls/data/mesh_call_context.h"
#include "features/calls/data/mesh_ice_config.h"
#include "features/calls/data/mesh_release_step.h"
#include "features/calls/data/mesh_signal_poller.h"
#include "features/calls/data/webrtc_call_service.h"
#include "features/calls/domain/call.h"
#include "features/calls/domain/rtc_call_state.h"
#include "platform/webrtc/web_rtc_stack.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CallSignaling;
class CallsApi;
class IceConfigApi;
class MeshLocalMedia;
class MeshParticipantGate;
class MeshPeerNegotiator;
class MeshPeerRoster;
class MeshSignalIntake;
class WakeSignal;

/// The call engine: a full mesh of WebRTC peer connections, one to every other participant
/// of the one current call, signalled through the chat server.
///
/// Signals arrive from the server's poll (every second, every third second once a peer has
/// connected) and from the real-time channel (onSignal); the call's state is checked on the
/// server every six seconds. A peer connection is built, and local media sent, only to users
/// known to be in the call: the call's participants, participants reported as accepted,
/// users invited from this client, or a fresh state query that lists them. A signal from
/// anyone else asks the server once and is held meanwhile; if the answer still lacks the
/// sender, the signal is consumed and ignored.
///
/// A start while a teardown runs waits for it; every continuation checks the call's
/// generation after each wait, so nothing of an earlier call touches the next one. Each
/// release step of a teardown is bounded to 3 s.
///
/// A thin front over single-job parts: MeshSignalIntake (where signals enter),
/// MeshParticipantGate (who may reach the call), MeshPeerNegotiator (each peer's connection
/// and its offer/answer/candidates), MeshPeerRoster (peers, remote streams, departed
/// participants), MeshLocalMedia (the capture and its switches), MeshSignalPoller,
/// MeshIceConfig and MeshReleaseStep. The front keeps the call's lifecycle: start, hang-up
/// and teardown.
class MeshWebrtcCallService final : public QObject, public WebrtcCallService {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<std::shared_ptr<CallSignaling>()> signaling;
        std::function<std::shared_ptr<IceConfigApi>()> iceConfig;
        std::function<std::shared_ptr<CallsApi>()> callsApi;
        std::function<std::shared_ptr<WebRtcStack>()> stack;
        std::shared_ptr<Clock> clock;
    };

    static constexpr std::chrono::milliseconds kPollInterval = MeshSignalPoller::kInterval;
    static constexpr std::chrono::milliseconds kReleaseStepLimit = MeshReleaseStep::kLimit;
    static constexpr qint64 kIceCacheMs = MeshIceConfig::kCacheMs;

    explicit MeshWebrtcCallService(Dependencies dependencies, QObject* parent = nullptr);
    ~MeshWebrtcCallService() override;

    QCoro::Task<> startOutgoing(Call call, QString me, QStringList participants);
    QCoro::Task<> acceptIncoming(Call call, QString me, QStringList participants);
    QCoro::Task<> hangup() override;
    QCoro::Task<bool> onSignal(CallSignal signal) override;
    void syncParticipants(qint64 callId, const QJsonArray& participants) override;
    std::optional<qint64> currentCallId() const override;

    /// A user this client invited into the current call counts as a participant.
    void noteInvited(const QString& username);

    QCoro::Task<> toggleMute();
    QCoro::Task<> toggleVideo();
    QCoro::Task<> switchCamera();
    QCoro::Task<> setSpeaker(bool on);

    bool muted() const;
    bool speakerOn() const;
    bool cameraOff() const;
    std::shared_ptr<RtcMediaStream> localStream() const;
    std::shared_ptr<RtcMediaStream> remoteStream() const;
    /// Every peer's current remote stream, by user name.
    QHash<QString, std::shared_ptr<RtcMediaStream>> remoteStreams() const;
    /// The user names of remoteStreams in the order their media first arrived.
    QStringList remoteStreamOrder() const;
    QStringList activePeers() const;
    /// Lower-cased user names of participants who declined, left or were missed.
    QSet<QString> departedPeers() const;
    RtcPhase phase() const { return m_phase; }
    /// Why the last call could not capture media (empty when it could): the stack's text for
    /// the user, such as the calls being unavailable on this computer.
    QString failure() const { return m_failure; }

    /// The offer rule, names compared lower-cased: the initiator offers to everyone, nobody
    /// offers to the initiator, otherwise the name that sorts first offers.
    static bool meshOffersTo(const QString& initiator, const QString& me, const QString& peer);

signals:
    /// The engine's state; a listener hears only what is emitted after it connected.
    void callState(RtcCallState state);
    void localStreamChanged();
    void remoteStreamChanged();
    void remoteStreamsChanged();
    void activePeersChanged();
    void departedPeersChanged();
    void phaseChanged();
    void failureChanged();
    /// A teardown finished (a waiting start goes on).
    void teardownFinished();
    /// A signal poll that ran has finished (for observers that follow the polling).
    void pollSettled();

private:
    QCoro::Task<> start(Call call, bool isCaller, QString me, QStringList participants);
    QCoro::Task<> removePeer(QString username);
    QCoro::Task<> teardown();
    QCoro::Task<> teardownInternal();
    void setPhase(RtcPhase phase);
    void setFailure(const QString& failure);
    void emitState(RtcCallState state) { emit callState(state); }

    Dependencies m_deps;
    MeshCallContext m_context;
    RtcPhase m_phase = RtcPhase::Preparing;
    QString m_failure;
    /// Fires once when the running teardown ends.
    std::shared_ptr<WakeSignal> m_teardownDone;

    std::unique_ptr<MeshPeerRoster> m_roster;
    std::unique_ptr<MeshParticipantGate> m_gate;
    std::unique_ptr<MeshLocalMedia> m_media;
    std::unique_ptr<MeshIceConfig> m_ice;
    std::unique_ptr<MeshPeerNegotiator> m_negotiator;
    std::unique_ptr<MeshSignalIntake> m_intake;
    std::unique_ptr<MeshSignalPoller> m_poller;
};
